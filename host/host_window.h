#pragma once

#include <QWidget>

// The program's main window: created hidden, titled, at (50, 30) and
// 1366 × 768 logical pixels (Qt scales them by the monitor's DPI). The module
// fills it and sets its final size; on Windows its title bar follows the
// user's light or dark apps theme.
class HostWindow final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HostWindow)

public:
    static constexpr int kX = 50;
    static constexpr int kY = 30;
    static constexpr int kWidth = 1366;
    static constexpr int kHeight = 768;

    explicit HostWindow(QWidget *parent = nullptr);

    static QString title(); // "Travik — Gym Management"

protected:
    bool nativeEvent(const QByteArray &eventType, void *message, qintptr *result) override;
};
