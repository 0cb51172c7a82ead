#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

class QPainter;

// A round avatar: the photo at a file path cropped to a circle, or, without
// a readable photo, the first character of the name in upper case ("?" for
// an empty name) on a pale circle of the colour. The static paint() draws
// the same in item delegates; decoded photos are cached per path and size.
class Avatar final : public QWidget
{
    Q_OBJECT
public:
    explicit Avatar(int diameter = 44, QWidget *parent = nullptr);

    void setDiameter(int diameter);
    int diameter() const { return m_diameter; }
    void setPhotoPath(const QString &path);
    QString photoPath() const { return m_photoPath; }
    void setName(const QString &name);
    QString name() const { return m_name; }
    void setColor(const QColor &color);
    QColor color() const { return m_color; }

    QSize sizeHint() const override { return QSize(m_diameter, m_diameter); }

    // "A" for "ali", "?" for "", the whole pair for a surrogate pair.
    static QString initialOf(const QString &name);
    // True when the photo path names an image that can be decoded.
    static bool hasPhoto(const QString &photoPath);
    static void paint(QPainter &painter, const QRectF &rect, const QString &photoPath, const QString &name,
                      const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_diameter = 44;
    QString m_photoPath;
    QString m_name;
    QColor m_color;
};
