#pragma once

#include "kit/clickable_card.h"

// The member form's round photo, 100 px across: the picture at the path,
// or an add-photo icon while there is none (or it cannot be read). A click,
// Space or Enter asks for the photo sheet.
class PhotoButton final : public ClickableCard
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PhotoButton)

public:
    static constexpr int kDiameter = 100;

    explicit PhotoButton(QWidget *parent = nullptr);

    void setPhotoPath(const QString &path);
    QString photoPath() const { return m_path; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_path;
};
