#pragma once

#include <QLabel>

// A one-line label that shortens its text in the middle to whatever width it gets, so that both
// the start and the end of an address or a path stay readable; the full text is its tool tip.
// GUI thread; owned by its parent.
class MiddleElidedLabel : public QLabel
{
public:
    explicit MiddleElidedLabel(const QString &text, QWidget *parent = nullptr);

    QString fullText() const { return m_full; }
    void setFullText(const QString &text);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void elide();

    QString m_full;
};
