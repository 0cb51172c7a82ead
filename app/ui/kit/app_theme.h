#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

class QApplication;
class QWidget;
enum class MemberStanding;

// The one dark theme: palette, text styles and component styles. Every
// colour, size and text style in the UI comes from here.
namespace AppColors {
QColor background();  // page background #07070D
QColor sidebar();     // sidebar, app bar, bottom bar, input fill #0C0C14
QColor surface();     // cards, dialogs, chips, message bars #101018
QColor border();      // borders and dividers #1A1A28
QColor textPrimary(); // #EEEEF8
QColor textMuted();   // muted text, labels, list icons #9898B8
QColor textHint();    // hints and small captions #5A5A7A
QColor accent();      // primary actions, selection, success, focus #00E5A0
QColor onAccent();    // text on the accent #07070D
QColor secondary();   // secondary accent #4D9FFF
QColor error();       // error and destructive actions #FF4D6D

// Status and category colours used beside the palette.
QColor amber();         // expiring, joining fees, today's revenue #FFB830
QColor gold();          // trophies #FFD54F
QColor purple();        // #A78BFA
QColor cyan();          // #22D3EE
QColor orange();        // expiry adjustments, the inactive member's tag #FF9800
QColor orangeHover();   // hovered orange buttons #FFAC33
QColor orangePressed(); // pressed orange buttons #E68900
QColor onError();       // text on the error red #FFFFFF
QColor surfaceRaised(); // hovered cards and pressed chips #151520
QColor scrim();         // behind sheets and dialogs, black at 60 %

// States of the palette's colours.
QColor borderStrong();      // hovered borders of fields, tiles and chips #2A2A3C
QColor accentHover();       // hovered accent buttons #3DECB8
QColor accentPressed();     // pressed accent buttons #00C489
QColor errorHover();        // hovered destructive buttons #FF6E88
QColor errorPressed();      // pressed destructive buttons #E03A58
QColor scrollHandle();      // scroll bar handle #262638
QColor scrollHandleHover(); // hovered or dragged scroll bar handle #3A3A52
QColor textSelected();      // label of the selected sidebar item, white #FFFFFF
QColor amberHover();        // hovered amber buttons #FFC85A
QColor amberPressed();      // pressed amber buttons #E6A020

// The one colour of each member standing wherever it is shown: active
// green, expiring amber, overdue red, inactive grey (the hint colour).
QColor standing(MemberStanding standing);

// The colour at an opacity, for pale backgrounds behind coloured text
// (badges use 10 %, selected chips 12 %).
QColor tint(const QColor &color, double opacity);
// "#RRGGBB" or "rgba(r, g, b, a)" for style sheets.
QString css(const QColor &color);
} // namespace AppColors

// Spacing, corner radii and fixed sizes shared by every screen.
namespace AppMetrics {
inline constexpr int kSpaceXs = 4;
inline constexpr int kSpaceS = 8;
inline constexpr int kSpaceM = 12;
inline constexpr int kSpaceL = 16;
inline constexpr int kSpaceXl = 24;
inline constexpr int kSpaceXxl = 32;

inline constexpr int kRadiusCard = 16;
inline constexpr int kRadiusInput = 12;
inline constexpr int kRadiusButton = 12;
inline constexpr int kRadiusChip = 20;
inline constexpr int kRadiusDialog = 20;
inline constexpr int kRadiusSheet = 20;
inline constexpr int kRadiusMessageBar = 12;
inline constexpr int kRadiusTile = 14;

inline constexpr int kButtonHeight = 44;
inline constexpr int kInputHeight = 46;
inline constexpr int kChipHeight = 34;
inline constexpr int kAppBarHeight = 64;
inline constexpr int kIconSize = 22;
inline constexpr int kSidebarWidth = 240;
inline constexpr int kContentMaxWidth = 1000;
inline constexpr int kSheetMaxWidth = 600;
inline constexpr int kDialogMaxWidth = 560;
// Small bold capitals of section headings.
inline constexpr double kSectionLetterSpacing = 1.2;
} // namespace AppMetrics

// Animation lengths; tests switch animations off so geometry and state
// settle at once.
class QVariantAnimation;

namespace AppMotion {
inline constexpr int kShort = 150;
inline constexpr int kMedium = 220;
bool enabled();
void setEnabled(bool on);
// The length to use: ms, or 0 while animations are off.
int duration(int ms);
// An eased animation owned by owner that writes each step into *value and
// repaints owner; the caller sets its range and duration and starts it.
QVariantAnimation *tween(QWidget *owner, double *value);
} // namespace AppMotion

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
    // "Heavy" in the text styles: DM Sans ExtraBold.
    static constexpr QFont::Weight kHeavy = QFont::ExtraBold;

    // Without a width: text scale 1. With a window width above 900: 1.12.
    static AppTheme dark(std::optional<int> windowWidth = std::nullopt);
    static bool isWide(int windowWidth) { return windowWidth > kWideBreakpoint; }

    // The theme in force for the whole UI (rebuilt by the shell when the
    // window crosses the breakpoint). Starts as dark(). Once install() has
    // run, a change of scale re-applies the application font and style sheet.
    static const AppTheme &current();
    static void setCurrent(const AppTheme &theme);

    double textScale() const { return m_textScale; }
    // Pixel size of a style after scaling (e.g. BodyMedium at 1.12 = 15.68).
    // Fonts render at this size rounded to whole pixels (style sheets only
    // take whole pixels, and both must agree).
    double fontSize(TextStyle style) const;
    int pixelSize(TextStyle style) const;
    QFont::Weight weight(TextStyle style) const;
    QFont font(TextStyle style) const;
    QColor color(TextStyle style) const;
    // A font of the family at an explicit unscaled pixel size and weight.
    QFont font(double pixelSize, QFont::Weight weight = QFont::Normal) const;
    // The system's fixed-pitch font at a style's scaled size (templates, paths).
    QFont monospaceFont(TextStyle style) const;

    static QString fontFamily(); // "DM Sans"
    // The colour emoji font tried after DM Sans for glyphs it lacks.
    static QString emojiFamily();
    // The family list a font of this weight uses: a weight-specific family
    // name where the platform registered one, "DM Sans", the emoji font.
    static QStringList fontFamilies(QFont::Weight weight);

    // Loads the bundled typeface (once) and applies palette, font and the
    // component style sheet to the application. With Later the typeface is
    // left to loadFonts(), so that a first frame without text need not wait
    // for it; text drawn before then uses a fallback.
    enum class FontLoading { Now, Later };
    static void install(QApplication &app, FontLoading fonts = FontLoading::Now);
    // Loads the bundled typeface if it is not yet, and gives the application
    // its font again with it.
    static void loadFonts();
    static bool isInstalled();
    // The component style sheet for the current scale.
    QString styleSheet() const;
    QPalette palette() const;

    // Text styles for labels through the style sheet: sets the dynamic
    // property "textStyle" (e.g. "titleLarge") and re-polishes the widget,
    // so the label follows later scale changes. The letter spacing, which a
    // style sheet cannot express, goes into the widget's font.
    static void applyTextStyle(QWidget *widget, TextStyle style);
    static QString textStyleName(TextStyle style);
    // Sets a dynamic property used by the style sheet (e.g. "variant" =
    // "filled") and re-polishes the widget.
    static void setStyleProperty(QWidget *widget, const char *name, const QVariant &value);

private:
    explicit AppTheme(double textScale)
        : m_textScale(textScale)
    {}

    double m_textScale = 1.0;
};
