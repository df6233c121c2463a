#include "app/AfterFirstPaint.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <memory>
#include <utility>

namespace AfterFirstPaint {

namespace {

// Watches the window for its first exposure; the widgets are painted while that event is handled,
// so work queued from there runs after the first picture.
class ExposeWatch : public QObject
{
public:
    ExposeWatch(QWindow *window, std::function<void()> start) : QObject(window), start_(std::move(start)) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Expose && static_cast<QWindow *>(watched)->isExposed()) {
            QTimer::singleShot(0, start_);
            deleteLater();
        }
        return false;
    }

private:
    std::function<void()> start_;
};

} // namespace

void run(QWidget &window, std::function<void()> work, std::chrono::milliseconds latest)
{
    // Whichever comes first starts the work; the other then finds it gone.
    auto pending = std::make_shared<std::function<void()>>(std::move(work));
    const auto start = [pending] {
        if (!*pending)
            return;
        const std::function<void()> once = std::exchange(*pending, nullptr);
        once();
    };
    if (QWindow *handle = window.windowHandle(); handle && !handle->isExposed())
        handle->installEventFilter(new ExposeWatch(handle, start));
    else
        QTimer::singleShot(0, start);
    QTimer::singleShot(latest, start);
}

} // namespace AfterFirstPaint
