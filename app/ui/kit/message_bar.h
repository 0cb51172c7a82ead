#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class QGraphicsOpacityEffect;
class QLabel;
class QPushButton;
class QTimer;
class QVariantAnimation;

// The floating message bar at the bottom of a window: 12-px corners, green
// (accent) for success, red for errors, the surface colour for plain notes.
// Each message shows for its duration (4 s unless told otherwise); messages
// asked for while one shows wait their turn. One bar per window, found from
// any widget in it; a widget inside a sheet or dialog reaches the window
// under it, so the message outlives the sheet. The bar takes no clicks: they
// reach the control under it; only a message with an action button takes
// them while it shows.
//
//   MessageBar::showSuccess(this, tr("✅ Member saved"));
//   MessageBar::showError(this, error.message());
class MessageBar final : public QWidget
{
    Q_OBJECT
public:
    enum class Kind { Info, Success, Error };
    Q_ENUM(Kind)

    static constexpr int kDefaultDurationMs = 4000;
    // Long enough to reach the button of a message that offers one.
    static constexpr int kActionDurationMs = 8000;

    // A button at the end of a message ("Print Receipt"); a click runs it
    // and hides the message. Without one the bar lets clicks through.
    struct Action
    {
        QString label;
        std::function<void()> run;
    };
    static constexpr int kMaxWidth = 640;

    static MessageBar *showSuccess(QWidget *anyWidgetInWindow, const QString &text,
                                   int durationMs = kDefaultDurationMs);
    static MessageBar *showSuccess(QWidget *anyWidgetInWindow, const QString &text, const Action &action,
                                   int durationMs = kActionDurationMs);
    static MessageBar *showError(QWidget *anyWidgetInWindow, const QString &text, int durationMs = kDefaultDurationMs);
    static MessageBar *showInfo(QWidget *anyWidgetInWindow, const QString &text, int durationMs = kDefaultDurationMs);
    static MessageBar *show(QWidget *anyWidgetInWindow, const QString &text, Kind kind,
                            int durationMs = kDefaultDurationMs);
    // In the sheet or dialog the widget is in, above its panel: for a message
    // about that sheet while it stays open (a bar in the window under it would
    // be hidden behind the sheet). The bar goes when the sheet goes.
    static MessageBar *showInPlace(QWidget *widgetInSheet, const QString &text, Kind kind,
                                   int durationMs = kDefaultDurationMs);

    // The window's bar, or nullptr when it never showed a message.
    static MessageBar *forWindow(QWidget *anyWidgetInWindow);
    // The window a message from this widget goes to.
    static QWidget *hostWindow(QWidget *anyWidgetInWindow);

    void enqueue(const QString &text, Kind kind, int durationMs = kDefaultDurationMs, const Action &action = {});
    bool isShowing() const { return m_showing; }
    QString currentText() const;
    Kind currentKind() const;
    QStringList pendingTexts() const;
    // The current message's button; hidden when it offers none.
    QPushButton *actionButton() const { return m_button; }
    // Hides the current message now; the next one follows.
    void dismiss();
    // Drops the current message and every waiting one.
    void clear();

    static QColor backgroundColor(Kind kind);
    static QColor textColor(Kind kind);

signals:
    void messageShown(const QString &text, MessageBar::Kind kind);
    void messageHidden(const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Message
    {
        QString text;
        Kind kind = Kind::Info;
        int durationMs = kDefaultDurationMs;
        Action action;
    };

    explicit MessageBar(QWidget *window);
    // The window's bar, made when it has none; nullptr without a window.
    static MessageBar *barFor(QWidget *anyWidgetInWindow, const QString &text);
    void showNext();
    void hideCurrent();
    void reposition();

    QLabel *m_label = nullptr;
    QPushButton *m_button = nullptr;
    QTimer *m_timer = nullptr;
    QTimer *m_gap = nullptr;
    QVariantAnimation *m_entrance = nullptr;
    QGraphicsOpacityEffect *m_opacity = nullptr;
    QList<Message> m_queue;
    Message m_current;
    bool m_showing = false;
    double m_progress = 1.0;
};
