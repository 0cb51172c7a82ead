#pragma once

#include <QColor>
#include <QWidget>

#include <optional>

class QVariantAnimation;

// An indeterminate circular spinner in the accent colour. It animates only
// while visible.
class Spinner final : public QWidget
{
    Q_OBJECT
public:
    explicit Spinner(int diameter = 32, QWidget *parent = nullptr);

    void setColor(const QColor &color);
    bool isAnimating() const;
    QSize sizeHint() const override { return QSize(m_diameter, m_diameter); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QVariantAnimation *m_animation = nullptr;
    int m_diameter = 32;
    QColor m_color;
    double m_phase = 0.0;
};

// A thin progress bar (180 x 3 by default): an accent bar on a dark track,
// indeterminate (a sweeping segment) until a value is set, determinate with
// a value from 0 to 1.
class LinearProgress final : public QWidget
{
    Q_OBJECT
public:
    explicit LinearProgress(QWidget *parent = nullptr);

    // nullopt: indeterminate.
    void setValue(std::optional<double> value);
    std::optional<double> value() const { return m_value; }
    void setColor(const QColor &color);
    void setTrackColor(const QColor &color);
    void setBarSize(const QSize &size);
    bool isAnimating() const;

    QSize sizeHint() const override { return m_size; }
    QSize minimumSizeHint() const override { return QSize(24, m_size.height()); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void updateAnimation();

    QVariantAnimation *m_animation = nullptr;
    std::optional<double> m_value;
    QColor m_color;
    QColor m_track;
    QSize m_size{180, 3};
    double m_phase = 0.0;
};
