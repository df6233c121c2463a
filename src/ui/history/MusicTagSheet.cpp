#include "MusicTagSheet.h"

#include "history/HistoryFileLookup.h"
#include "media/MusicTagWriter.h"
#include "widgets/MainStyle.h"

#include <QCoreApplication>
#include <QFormLayout>
#include <QFutureWatcher>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using MainStyle::Tone;

MusicTagSheet::MusicTagSheet(const HistoryEntry &entry, const QString &libraryFolder, QWidget *parent)
    : QDialog(parent)
    , m_entry(entry)
    , m_libraryFolder(libraryFolder)
    , m_title(new QLineEdit(this))
    , m_artist(new QLineEdit(this))
    , m_album(new QLineEdit(this))
    , m_year(new QLineEdit(this))
    , m_write(MainStyle::prominentButton(QStringLiteral("write tags"), this))
    , m_status(MainStyle::label(QString(), 11))
{
    setWindowTitle(QStringLiteral("music tags"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(MainStyle::label(entry.title, 12, Tone::Primary, QFont::Medium));
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("title"), m_title);
    form->addRow(QStringLiteral("artist"), m_artist);
    form->addRow(QStringLiteral("album"), m_album);
    form->addRow(QStringLiteral("year"), m_year);
    layout->addLayout(form);
    m_status->setVisible(false);
    layout->addWidget(m_status);
    auto *buttons = new QHBoxLayout;
    auto *close = MainStyle::plainButton(QStringLiteral("close"), 12, Tone::Secondary);
    buttons->addWidget(close);
    buttons->addStretch(1);
    buttons->addWidget(m_write);
    layout->addLayout(buttons);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_write, &QPushButton::clicked, this, &MusicTagSheet::writeTags);
}

void MusicTagSheet::setWriteStatus(const QString &status)
{
    m_writeStatus = status;
    m_status->setText(status);
    m_status->setVisible(!status.isEmpty());
    MainStyle::setTone(m_status, status.contains(QLatin1String("done")) ? Tone::Green : Tone::Primary);
    if (!status.isEmpty() && !status.contains(QLatin1String("done")))
        m_status->setStyleSheet(QStringLiteral("color: rgb(255,59,48);"));
    else
        m_status->setStyleSheet(QString());
}

void MusicTagSheet::writeTags()
{
    const auto file = HistoryFileLookup::findFile(m_entry, m_libraryFolder);
    if (!file) {
        setWriteStatus(QStringLiteral("file not found"));
        return;
    }
    m_isWriting = true;
    m_write->setEnabled(false);
    setWriteStatus(QString());
    const MusicTagInfo tags{m_title->text(), m_artist->text(), m_album->text(), m_year->text()};
    const QString path = *file;
    QPointer<MusicTagSheet> self(this);
    writeID3Tags(tags, path).then(QCoreApplication::instance(), [self](bool ok) {
        if (!self)
            return;
        self->m_isWriting = false;
        self->m_write->setEnabled(true);
        // The writer says whether the file changed; a failure is not reported as done.
        self->setWriteStatus(ok ? QStringLiteral("done") : QStringLiteral("write failed"));
        Q_EMIT self->writeFinished();
    });
}
