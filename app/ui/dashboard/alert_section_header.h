#pragma once

#include <QColor>
#include <QWidget>

// A section's heading in the notification center: the title (led by its own
// mark) with the section's count, in small bold capitals in the section's colour.
class AlertSectionHeader final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AlertSectionHeader)

public:
    AlertSectionHeader(const QString &title, const QColor &color, QWidget *parent = nullptr);

    void setCount(int count);
    // The title followed by " (", the count and ")".
    QString text() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont textFont() const;

    QString m_title;
    QColor m_color;
    int m_count = 0;
};
