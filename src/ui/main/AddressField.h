#pragma once

#include <QWidget>

class AddressEntryPresenter;
class QLineEdit;

// The address field: one line bound to the presenter's address text. Return or Enter in it starts
// the download, as the download button and Ctrl+Return do.
class AddressField final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AddressField)

public:
    AddressField(AddressEntryPresenter *presenter, QWidget *parent = nullptr);

    QLineEdit *lineEdit() const { return m_edit; }

private:
    void showModelText();

    AddressEntryPresenter *m_presenter;
    QLineEdit *m_edit;
};
