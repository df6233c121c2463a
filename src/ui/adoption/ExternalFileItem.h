#pragma once

#include <QString>
#include <QUuid>

// One outside media file to adopt; setting it presents the single-file adoption sheet. The main
// window and the history tab both hold one.
struct ExternalFileItem
{
    QUuid id = QUuid::createUuid();
    QString path;
};
