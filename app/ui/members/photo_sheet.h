#pragma once

#include <QWidget>

#include <functional>

class BottomSheet;
class QPushButton;

// The member form's "Choose Photo" sheet: take a photo, choose one from the
// gallery or, when there is a photo, remove it. Closing it any other way
// (Esc, a click beside it) chooses nothing.
class PhotoSheet final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PhotoSheet)

public:
    // The sheet's result codes.
    enum Choice { Camera = 1, Gallery, Remove };

    explicit PhotoSheet(bool hasPhoto, QWidget *parent = nullptr);

    QPushButton *button(Choice choice) const;

    // Opens the sheet over from's window; onChoice runs once a choice is made.
    static BottomSheet *open(QWidget *from, bool hasPhoto, std::function<void(Choice)> onChoice);

signals:
    void chosen(int choice);

private:
    QPushButton *m_camera = nullptr;
    QPushButton *m_gallery = nullptr;
    QPushButton *m_remove = nullptr;
};
