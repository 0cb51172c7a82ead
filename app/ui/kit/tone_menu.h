#pragma once

#include <QColor>
#include <QMenu>

// A drop-down menu painted in the theme whose entries may each carry a tone:
// the icon and the text of "Deactivate Member" in red, of an ordinary entry
// in the primary text colour. Keys and mouse work as in any QMenu (arrows,
// Enter, Esc, the first letter of an entry).
class ToneMenu final : public QMenu
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ToneMenu)

public:
    explicit ToneMenu(QWidget *parent = nullptr);

    // iconName is a Material icon; an invalid tone means the primary text colour.
    QAction *addToneAction(const QString &text, const QString &iconName, const QColor &tone = QColor());

    static QColor toneOf(const QAction *action);

protected:
    void paintEvent(QPaintEvent *event) override;
};
