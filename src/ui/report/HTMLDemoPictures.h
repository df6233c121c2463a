#pragma once

#include <QByteArray>
#include <QString>

// The demo project's pictures as the HTML report embeds them: each named picture of the
// application's resources as JPEG at quality 70, made once and kept for the life of the process.
// The report is built on a worker thread, so any thread may ask; the core cannot, having no GUI.
namespace HTMLDemoPictures {

// JPEG bytes of "demo-thumb-..." `name`; empty when there is no such picture.
QByteArray jpeg(const QString &name);

} // namespace HTMLDemoPictures
