#pragma once

#include <QToolButton>

// The bell in the dashboard's title bar. With a count above 0 a red bubble
// with the count in white sits on its upper right.
class NotificationBell final : public QToolButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NotificationBell)

public:
    explicit NotificationBell(QWidget *parent = nullptr);

    void setCount(int count);
    int count() const { return m_count; }
    // The bubble's text; empty while the count is 0.
    QString bubbleText() const;
    // Where the bubble is drawn; empty while there is none.
    QRect bubbleRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont bubbleFont() const;

    int m_count = 0;
};
