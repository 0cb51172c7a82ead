#pragma once

#include <QFrame>

class QHBoxLayout;
class QLabel;
class QToolButton;
class QVBoxLayout;

// The flat bar at the top of every screen and page: an optional back button,
// the title, then the actions at the right (a screen's own, the refresh
// button, the settings button), and an optional row under it (tabs).
class ScreenTitleBar final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ScreenTitleBar)

public:
    explicit ScreenTitleBar(const QString &title, QWidget *parent = nullptr);

    QString title() const;
    void setTitle(const QString &title);
    void setTitleCentred(bool centred);

    QToolButton *backButton() const { return m_back; }
    QToolButton *refreshButton() const { return m_refresh; }
    QToolButton *settingsButton() const { return m_settings; }

    // A screen's own action, placed before the refresh and settings buttons
    // (left of the existing ones, in the order added).
    void addAction(QWidget *action);
    // A screen's own action between the refresh and the settings buttons.
    void addActionBeforeSettings(QWidget *action);
    // A row under the title line, e.g. tabs. Takes ownership.
    void setBottom(QWidget *bottom);

    // An icon button in the bar's style, with its tooltip.
    static QToolButton *iconButton(const QString &icon, const QString &toolTip, QWidget *parent);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void balanceTitle();

    QLabel *m_title = nullptr;
    QHBoxLayout *m_row = nullptr;
    QHBoxLayout *m_actions = nullptr;
    QVBoxLayout *m_column = nullptr;
    QToolButton *m_back = nullptr;
    QToolButton *m_refresh = nullptr;
    QToolButton *m_settings = nullptr;
    QWidget *m_bottom = nullptr;
    int m_ownActions = 0;
    bool m_centred = false;
};
