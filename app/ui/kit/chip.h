#pragma once

#include <QAbstractButton>
#include <QColor>

#include <optional>

// A selectable chip: 20-px corners, the surface colour with a thin border,
// tinted in its tone (the accent unless told otherwise) when checked. May
// carry a leading icon and a count shown in a small pill after the text.
// Put chips of one row in an exclusive QButtonGroup for single choice.
class Chip final : public QAbstractButton
{
    Q_OBJECT
public:
    explicit Chip(const QString &text = {}, QWidget *parent = nullptr);

    void setCount(std::optional<int> count);
    std::optional<int> count() const { return m_count; }
    // Material icon name shown before the text.
    void setIconName(const QString &name);
    QString iconName() const { return m_iconName; }
    void setTone(const QColor &tone);
    QColor tone() const { return m_tone; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QFont textFont() const;

    std::optional<int> m_count;
    QString m_iconName;
    QColor m_tone;
    bool m_hovered = false;
};
