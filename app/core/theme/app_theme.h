#pragma once

#include <QColor>
#include <QFont>
#include <QString>

#include <optional>

class QApplication;
class QWidget;

// The one dark theme: palette, text styles and component styles. Every
// colour, size and text style in the UI comes from here.
namespace AppColors {
QColor background();   // page background #07070D
QColor sidebar();      // sidebar, app bar, bottom bar, input fill #0C0C14
QColor surface();      // cards, dialogs, chips, message bars #101018
QColor border();       // borders and dividers #1A1A28
QColor textPrimary();  // #EEEEF8
QColor textMuted();    // muted text, labels, list icons #9898B8
QColor textHint();     // hints and small captions #5A5A7A
QColor accent();       // primary actions, selection, success, focus #00E5A0
QColor onAccent();     // text on the accent #07070D
QColor secondary();    // secondary accent #4D9FFF
QColor error();        // error and destructive actions #FF4D6D
} // namespace AppColors

enum class TextStyle {
    HeadlineLarge,  // 28 heavy
    HeadlineMedium, // 22 bold
    HeadlineSmall,  // 18 bold (also the app bar title)
    TitleLarge,     // 16 bold
    TitleMedium,    // 14 semi-bold
    TitleSmall,     // 13 semi-bold, muted
    BodyLarge,      // 16
    BodyMedium,     // 14
    BodySmall,      // 12, muted
    LabelLarge,     // 13 bold, letter spacing 0.3
    LabelSmall,     // 11 semi-bold, hint colour
};

class AppTheme final
{
public:
    static constexpr int kWideBreakpoint = 900; // logical pixels; wider than this is "wide"
    static constexpr double kWideTextScale = 1.12;

    // Without a width: text scale 1. With a window width above 900: 1.12.
    static AppTheme dark(std::optional<int> windowWidth = std::nullopt);

    // The theme in force for the whole UI (rebuilt by the shell when the
    // window crosses the breakpoint). Starts as dark().
    static const AppTheme &current();
    static void setCurrent(const AppTheme &theme);

    double textScale() const { return m_textScale; }
    // Pixel size of a style after scaling (e.g. BodyMedium at 1.12 = 15.68).
    double fontSize(TextStyle style) const;
    QFont font(TextStyle style) const;
    QColor color(TextStyle style) const;
    // A font of the family at an explicit unscaled pixel size and weight.
    QFont font(double pixelSize, QFont::Weight weight = QFont::Normal) const;

    static QString fontFamily(); // "DM Sans"

    // Loads the bundled typeface (once) and applies palette, font and the
    // component style sheet to the application.
    static void install(QApplication &app);
    // The component style sheet for the current scale.
    QString styleSheet() const;

private:
    explicit AppTheme(double textScale)
        : m_textScale(textScale)
    {
    }

    double m_textScale = 1.0;
};
