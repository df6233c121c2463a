#include "ui/main/AddressField.h"

#include "ui/main/AddressEntryPresenter.h"
#include "ui/main/FieldText.h"
#include "ui/widgets/MainStyle.h"

#include <QLineEdit>
#include <QVBoxLayout>

AddressField::AddressField(AddressEntryPresenter *presenter, QWidget *parent)
    : QWidget(parent)
    , m_presenter(presenter)
    , m_edit(new QLineEdit(this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    m_edit->setObjectName(QStringLiteral("addressField"));
    // Drops belong to the window, which decides what a dropped address or file means.
    m_edit->setAcceptDrops(false);
    m_edit->setPlaceholderText(
        QStringLiteral("Paste a URL from YouTube, TikTok, X/Twitter, or any direct image URL..."));
    m_edit->setFont(MainStyle::font(14));
    m_edit->setMinimumHeight(32);
    m_edit->setClearButtonEnabled(false);
    column->addWidget(m_edit);

    connect(m_edit, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_presenter->setUrlText(text);
        // The presenter keeps the text normalised; a typed trailing blank or a pasted line break
        // that it dropped goes from the field too.
        showModelText();
    });
    // Return (or Enter) in a single-line field is how a download starts, as the button and
    // Ctrl+Return do; with nothing to download it does nothing.
    connect(m_edit, &QLineEdit::returnPressed, m_presenter, [this] {
        if (m_presenter->canDownload())
            m_presenter->download();
    });
    connect(m_presenter, &AddressEntryPresenter::urlTextChanged, this, &AddressField::showModelText);
    connect(m_presenter, &AddressEntryPresenter::controlsChanged, this,
            [this] { m_edit->setEnabled(!m_presenter->isInstalling()); });
    connect(m_presenter, &AddressEntryPresenter::focusAddressFieldRequested, this, [this](bool focused) {
        if (focused)
            m_edit->setFocus(Qt::OtherFocusReason);
        else
            m_edit->clearFocus();
    });
    m_edit->setEnabled(!m_presenter->isInstalling());
    showModelText();
}

void AddressField::showModelText()
{
    showFieldText(m_edit, m_presenter->urlText());
}
