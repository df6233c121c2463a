#pragma once

#include <QWidget>

class MainWindowModel;
class QLineEdit;

// The address field: one line bound to the model's address text. Return or Enter in it starts
// the download, as the download button and Ctrl+Return do.
class AddressField : public QWidget
{
    Q_OBJECT

public:
    AddressField(MainWindowModel *model, QWidget *parent = nullptr);

    QLineEdit *lineEdit() const { return m_edit; }

private:
    void showModelText();

    MainWindowModel *m_model;
    QLineEdit *m_edit;
};
