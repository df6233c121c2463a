#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

class QLabel;

// The small pieces the statistics window is built from: block headings, summary boxes, category
// badges, count rows and a title that fades out at its end. GUI thread; each piece belongs to the
// block it is put in.
namespace StatsParts {

// A block's heading: 12-pixel semibold, secondary colour.
QLabel *heading(const QString &text, QWidget *parent = nullptr);

// One summary box: the value large above its label, which wraps to two lines at most. The value
// label is named "value" so that it can be found and updated.
QWidget *statBox(const QString &label, const QString &value, QWidget *parent = nullptr);

// One category badge: the label on a tinted rounded fill in the badge colour, the count below.
QWidget *typeBadge(const QString &label, qint64 count, const QColor &bg, QWidget *parent = nullptr);

// Name at the left, count at the right in a secondary monospaced type; a long name is cut.
QWidget *countRow(const QString &name, qint64 count, bool dimName = false, QWidget *parent = nullptr);

// A single-line text that fades to transparent over the last fifth of its width when too long.
class FadingLabel final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FadingLabel)

public:
    explicit FadingLabel(const QString &text, QWidget *parent = nullptr);
    QString text() const { return m_text; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
};

} // namespace StatsParts
