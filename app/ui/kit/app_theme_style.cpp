// The component style sheet. Variants are chosen with dynamic properties:
//   QPushButton  variant = "filled" (default) | "text" | "outlined" | "tonal" |
//                          "danger" | "dangerText" | "dangerOutlined"
//                "nav" (sidebar item, checkable); "row" (a line of a card's list);
//                buttonSize = "medium" (40 high) | "small" (32);
//                buttonHeight = "large" (50 high)
//   QToolButton  variant = "icon" (default, round hover) | "accentIcon";
//                navItem = "bottom" (bottom bar item, checkable)
//   QLabel       textStyle = "headlineLarge" … "labelSmall" (AppTheme::applyTextStyle),
//                tone = "muted" | "hint" | "accent" | "error" | "secondary" | "amber"
//   QFrame       card = true (flat card), divider = true (1-px line),
//                bar = true (sidebar / app bar / bottom bar fill)
//   QLineEdit    error = true (red border), embedded = true (inside a field box)
//   QFrame       fieldBox = true with focused / error = true (LabeledTextField)
#include "kit/app_theme.h"

#include <cmath>
#include <utility>
#include <vector>

namespace {

// Builds the font part of a text style's rule: family list, size in px and numeric weight. The
// size is what pixelSize() gives for the style; no scaling is done here, unlike in scaledPx().
// styleSheet() writes the colour right behind the result, so the string has to end in a semicolon.
QString fontRule(const AppTheme &theme, TextStyle style)
{
    QStringList quoted;
    // The families are looked up by weight, so two styles of one weight name the same fonts. Their
    // order is kept, since a style sheet reads such a list as first choice first, then fallbacks.
    for (const QString &family : AppTheme::fontFamilies(theme.weight(style))) {
        // Each name gets its own quotes, as it may hold spaces; quotes round the joined list would
        // turn it into a single family name.
        quoted << QLatin1Char('"') + family + QLatin1Char('"');
    }
    // Chained arg() calls fill the lowest marker left, so their order must follow %1, %2, %3.
    // Family A at 14 px and weight 600 gives font-family: "A"; font-size: 14px; font-weight: 600;
    return QStringLiteral("font-family: %1; font-size: %2px; font-weight: %3;")
        .arg(quoted.join(QStringLiteral(", ")))
        .arg(theme.pixelSize(style))
        .arg(static_cast<int>(theme.weight(style)));
}

// Turns a design size into a px value by the theme's text scale. The {px11} to {px15} tokens come
// through here; paddings, radii, heights and icon sizes are fixed numbers in the template and do
// not grow with the text.
QString scaledPx(const AppTheme &theme, double px)
{
    // Rounded to a whole pixel, halves away from zero: at a scale of 1.25, 14 becomes 17.5 and
    // then 18px, while 13 becomes 16.25 and then 16px.
    return QString::number(std::lround(px * theme.textScale())) + QStringLiteral("px");
}

// Family and weight without a size, for rules whose size comes from a {px} token. The result fills
// {bold} and {semibold}, which stand for whole declarations: the template writes no semicolon
// after them, so the one at the end of this string is what parts them from the next property.
QString familyRule(QFont::Weight weight)
{
    QStringList quoted;
    // The family list depends on the weight, which is why both are written together: font-weight
    // alone would leave the families chosen for another weight in force.
    for (const QString &family : AppTheme::fontFamilies(weight)) {
        quoted << QLatin1Char('"') + family + QLatin1Char('"');
    }
    // The weight goes in as its enum number, on the same numeric scale as the font-weight: 400
    // written out in the template.
    return QStringLiteral("font-family: %1; font-weight: %2;").arg(quoted.join(QStringLiteral(", "))).arg(int(weight));
}

// Placeholders are names in braces without spaces; a rule's own opening brace is followed by a
// space or line break, so the two cannot be confused. Order counts: of selectors with equal weight
// the later one wins, so :pressed stands after :hover, the variants after the plain button and its
// :focus rule, and the button sizes after the variants. Where a border gets thicker, the side
// padding shrinks to match: a line edit has 1 + 13 px at rest and 2 + 12 px in focus, 14 both
// times, so its text does not move sideways.
constexpr const char *kTemplate = R"QSS(
QWidget { color: {textPrimary}; }
QMainWindow, QDialog { background: {background}; }
QDialog[overlay="true"] { background: transparent; }
QToolTip {
    background: {surface}; color: {textPrimary}; border: 1px solid {border};
    border-radius: 8px; padding: 6px 10px; font-size: {px12};
}

/* Buttons */
QPushButton {
    background: {accent}; color: {onAccent}; border: none; border-radius: 12px;
    padding: 0 20px; min-height: 44px; font-size: {px15}; {bold} icon-size: 18px;
}
QPushButton:hover { background: {accentHover}; }
QPushButton:pressed { background: {accentPressed}; }
QPushButton:disabled { background: {border}; color: {textHint}; }
/* Keyboard focus on the filled buttons: a dark ring just inside the edge; the
   padding gives way so that the label keeps its place. Variants with their
   own border or focus look set theirs below. */
QPushButton:focus { outline: none; border: 2px solid {onAccent}; padding: 0 18px; }
QPushButton[variant="text"] { background: transparent; color: {accent}; border: none; padding: 0 12px; }
QPushButton[variant="text"]:hover { background: {accentTint08}; }
QPushButton[variant="text"]:pressed { background: {accentTint16}; }
QPushButton[variant="text"]:disabled { background: transparent; color: {textHint}; }
QPushButton[variant="outlined"] {
    background: transparent; color: {accent}; border: 1px solid {accentTint50}; padding: 0 19px;
}
QPushButton[variant="outlined"]:hover { background: {accentTint08}; border-color: {accent}; }
QPushButton[variant="outlined"]:pressed { background: {accentTint16}; }
QPushButton[variant="outlined"]:disabled { background: transparent; color: {textHint}; border-color: {border}; }
QPushButton[variant="tonal"] {
    background: {surface}; color: {textPrimary}; border: 1px solid {border}; padding: 0 19px;
}
QPushButton[variant="tonal"]:hover { background: {surfaceRaised}; border-color: {borderStrong}; }
QPushButton[variant="tonal"]:pressed { background: {border}; }
QPushButton[variant="tonal"]:disabled { color: {textHint}; }
QPushButton[variant="danger"] { background: {error}; color: {onError}; }
QPushButton[variant="danger"]:hover { background: {errorHover}; }
QPushButton[variant="danger"]:pressed { background: {errorPressed}; }
QPushButton[variant="danger"]:disabled { background: {border}; color: {textHint}; }
/* The amber actions of the settings pages (retention, the CSV bundle). */
QPushButton[variant="amber"] { background: {amber}; color: {onAccent}; }
QPushButton[variant="amber"]:hover { background: {amberHover}; }
QPushButton[variant="amber"]:pressed { background: {amberPressed}; }
QPushButton[variant="amber"]:disabled { background: {border}; color: {textHint}; }
/* The round floating add button (56 x 56) of a list page. */
QPushButton[variant="fab"] { border-radius: 28px; padding: 0; min-height: 0; }
QPushButton[variant="dangerText"] { background: transparent; color: {error}; border: none; padding: 0 12px; }
QPushButton[variant="dangerText"]:hover { background: {errorTint10}; }
QPushButton[variant="dangerOutlined"] {
    background: transparent; color: {error}; border: 1px solid {errorTint50}; padding: 0 19px;
}
QPushButton[variant="dangerOutlined"]:hover { background: {errorTint10}; border-color: {error}; }

QPushButton[variant="row"] {
    background: transparent; color: {textPrimary}; border: none; border-radius: 12px;
    text-align: left; padding: 0 12px; min-height: 48px; font-size: {px14}; {semibold} icon-size: 22px;
}
QPushButton[variant="row"]:hover { background: {surfaceRaised}; }
QPushButton[variant="row"]:pressed { background: {border}; }
QPushButton[variant="row"]:disabled { background: transparent; color: {textHint}; }

QPushButton[buttonSize="medium"] { min-height: 40px; padding: 0 16px; }
QPushButton[buttonSize="small"] { min-height: 32px; padding: 0 12px; border-radius: 10px; font-size: {px13}; }
QPushButton[buttonHeight="large"] { min-height: 50px; max-height: 50px; }

QToolButton {
    background: transparent; color: {textMuted}; border: none; border-radius: 10px; padding: 6px;
    icon-size: 22px;
}
QToolButton:hover { background: {surfaceRaised}; color: {textPrimary}; }
QToolButton:pressed { background: {border}; }
QToolButton:checked { color: {accent}; }
QToolButton:disabled { color: {textHint}; }
QToolButton[variant="accentIcon"] { color: {accent}; }
QToolButton::menu-indicator { image: none; width: 0; }
/* Keyboard focus on icon and text buttons. */
QToolButton:focus { background: {accentTint12}; }
QPushButton[variant="text"]:focus { background: {accentTint12}; }
QPushButton[variant="dangerText"]:focus { background: {errorTint10}; }

/* Navigation: sidebar items (QPushButton variant "nav", checkable, icon from
   AppIcons::toggleIcon) and bottom bar items (QToolButton navItem="bottom"). */
QPushButton[variant="nav"] {
    background: transparent; color: {textMuted}; border: 1px solid transparent; border-radius: 12px;
    text-align: left; padding: 0 14px; min-height: 44px; font-size: {px14}; font-weight: 400; icon-size: 22px;
}
QPushButton[variant="nav"]:hover { background: {surfaceRaised}; color: {textPrimary}; }
QPushButton[variant="nav"]:checked {
    background: {accentTint10}; border: 1px solid {accentTint35}; color: {textPrimary}; {bold}
}
QToolButton[navItem="bottom"] {
    color: {textHint}; background: transparent; border-radius: 12px; padding: 6px 2px;
    font-size: {px11}; {semibold} icon-size: 22px;
}
QToolButton[navItem="bottom"]:hover { background: {surfaceRaised}; }
QToolButton[navItem="bottom"]:checked { color: {accent}; background: transparent; }

/* Text input */
QLineEdit, QPlainTextEdit, QTextEdit, QSpinBox, QDoubleSpinBox, QComboBox {
    background: {sidebar}; color: {textPrimary}; border: 1px solid {border}; border-radius: 12px;
    selection-background-color: {accentTint28}; selection-color: {textPrimary};
    font-size: {px14};
}
QLineEdit, QSpinBox, QDoubleSpinBox, QComboBox { padding: 0 13px; min-height: 44px; }
QPlainTextEdit, QTextEdit { padding: 8px 9px; }
QLineEdit:hover, QPlainTextEdit:hover, QTextEdit:hover, QSpinBox:hover, QDoubleSpinBox:hover, QComboBox:hover {
    border-color: {borderStrong};
}
QLineEdit:focus, QSpinBox:focus, QDoubleSpinBox:focus, QComboBox:focus {
    border: 2px solid {accent}; padding: 0 12px;
}
QPlainTextEdit:focus, QTextEdit:focus { border: 2px solid {accent}; padding: 7px 8px; }
QLineEdit:disabled, QPlainTextEdit:disabled, QTextEdit:disabled, QSpinBox:disabled, QComboBox:disabled {
    color: {textHint}; background: {background};
}
QLineEdit[error="true"], QPlainTextEdit[error="true"] { border-color: {error}; }
QLineEdit[embedded="true"], QLineEdit[embedded="true"]:focus, QLineEdit[embedded="true"]:hover {
    background: transparent; border: none; padding: 0; min-height: 0; border-radius: 0;
}
QFrame[fieldBox="true"] {
    background: {sidebar}; border: 1px solid {border}; border-radius: 12px; padding: 1px 12px;
}
QFrame[fieldBox="true"]:hover { border-color: {borderStrong}; }
QFrame[fieldBox="true"][focused="true"] { border: 2px solid {accent}; padding: 0 11px; }
QFrame[fieldBox="true"][error="true"] { border: 1px solid {error}; padding: 1px 12px; }
QFrame[fieldBox="true"][error="true"][focused="true"] { border: 2px solid {error}; padding: 0 11px; }
QFrame[fieldBox="true"] QLabel { background: transparent; border: none; }
QSpinBox::up-button, QSpinBox::down-button, QDoubleSpinBox::up-button, QDoubleSpinBox::down-button {
    width: 0; border: none;
}
QComboBox { padding-right: 36px; }
QComboBox::drop-down { border: none; width: 34px; subcontrol-origin: padding; subcontrol-position: center right; }
QComboBox::down-arrow { image: url(:/travik/icons/styled/expand_more_muted.svg); width: 20px; height: 20px; }
QComboBox QAbstractItemView {
    background: {surface}; color: {textPrimary}; border: 1px solid {border}; padding: 4px; outline: 0;
    selection-background-color: {accentTint16}; selection-color: {accent};
}
QComboBox QAbstractItemView::item { min-height: 36px; padding: 0 10px; border-radius: 8px; }

/* Check boxes and radio buttons */
QCheckBox, QRadioButton { spacing: 10px; background: transparent; }
QCheckBox::indicator, QRadioButton::indicator {
    width: 16px; height: 16px; border: 2px solid {textHint}; background: transparent;
}
QCheckBox::indicator { border-radius: 5px; }
QRadioButton::indicator { border-radius: 10px; }
QCheckBox::indicator:hover, QRadioButton::indicator:hover { border-color: {textMuted}; }
QCheckBox::indicator:checked {
    background: {accent}; border-color: {accent}; image: url(:/travik/icons/styled/check_on_accent.svg);
}
QRadioButton::indicator:checked { border: 5px solid {accent}; width: 10px; height: 10px; }
QCheckBox:disabled, QRadioButton:disabled { color: {textHint}; }

/* Scroll bars: thin and quiet, visible on hover */
QScrollBar:vertical { background: transparent; width: 10px; margin: 0; }
QScrollBar:horizontal { background: transparent; height: 10px; margin: 0; }
QScrollBar::handle:vertical { background: {scrollHandle}; border-radius: 3px; min-height: 36px; margin: 2px; }
QScrollBar::handle:horizontal { background: {scrollHandle}; border-radius: 3px; min-width: 36px; margin: 2px; }
QScrollBar::handle:hover, QScrollBar::handle:pressed { background: {scrollHandleHover}; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; border: none; background: none; }
QScrollBar::add-page, QScrollBar::sub-page { background: none; }
QScrollArea, QScrollArea > QWidget#qt_scrollarea_viewport { background: transparent; border: none; }

/* Lists, tables, menus, tabs */
QListView, QTreeView, QTableView {
    background: {surface}; border: 1px solid {border}; border-radius: 12px; outline: 0;
    selection-background-color: {accentTint16}; selection-color: {textPrimary};
}
QListView[tileList="true"] { background: transparent; border: none; }
QHeaderView::section {
    background: {sidebar}; color: {textMuted}; border: none; border-bottom: 1px solid {border};
    padding: 8px 10px; font-size: {px12}; {semibold}
}
QMenu { background: {surface}; border: 1px solid {border}; padding: 6px; }
QMenu::item { padding: 8px 20px 8px 12px; border-radius: 6px; color: {textPrimary}; }
QMenu::item:selected { background: {accentTint12}; color: {accent}; }
QMenu::item:disabled { color: {textHint}; }
QMenu::separator { height: 1px; background: {border}; margin: 4px 8px; }
QTabWidget::pane { border: none; }
QTabBar { qproperty-drawBase: 0; background: transparent; }
QTabBar::tab {
    background: transparent; color: {textMuted}; border: none; border-bottom: 2px solid transparent;
    padding: 10px 18px; font-size: {px14}; {semibold}
}
QTabBar::tab:hover { color: {textPrimary}; }
QTabBar::tab:selected { color: {accent}; border-bottom: 2px solid {accent}; }
QProgressBar { background: {border}; border: none; border-radius: 2px; max-height: 4px; color: transparent; }
QProgressBar::chunk { background: {accent}; border-radius: 2px; }
QSplitter::handle { background: {border}; }

/* Surfaces */
QFrame[card="true"] { background: {surface}; border: 1px solid {border}; border-radius: 16px; }
QFrame[card="true"] QLabel { border: none; background: transparent; }
QFrame[divider="true"] { background: {border}; border: none; min-height: 1px; max-height: 1px; }
QFrame[divider="vertical"] { background: {border}; border: none; min-width: 1px; max-width: 1px; }
QFrame[bar="true"] { background: {sidebar}; border: none; }
/* Tinted notes and panels of the settings pages: note = / tinted = "accent" | "amber" | "error". */
QLabel[note="accent"], QFrame[tinted="accent"] {
    background: {accentTint08}; border: 1px solid {accentTint28}; border-radius: 14px;
}
QLabel[note="amber"], QFrame[tinted="amber"] {
    background: {amberTint10}; border: 1px solid {amberTint35}; border-radius: 14px;
}
QLabel[note="error"], QFrame[tinted="error"] {
    background: {errorTint10}; border: 1px solid {errorTint35}; border-radius: 14px;
}
QLabel[note] { padding: 14px 16px; }
QFrame[tinted] QLabel { background: transparent; border: none; }
)QSS";

} // namespace

// Fills the template with this theme's values and appends the label rules. The result is a plain
// string fixed at the time of the call: after a change of colours or text scale it has to be built
// and set again. Property selectors such as [error="true"] are matched when Qt polishes a widget,
// so code that changes the property later must repolish the widget to show the new look. A member
// of AppTheme named like a colour function would hide that function here, because class scope is
// searched before the names from AppColors.
QString AppTheme::styleSheet() const
{
    using namespace AppColors;
    // A fresh copy at each call, so the placeholders in kTemplate stay intact. Some fixed sizes in
    // it depend on each other: a radio indicator is 16 px plus two 2-px borders, 20 in all, and
    // when checked 10 px plus two 5-px borders, again 20, which fits its radius of 10. Change one
    // alone and the ring alters its size on checking or is no longer round.
    QString sheet = QString::fromUtf8(kTemplate);
    // The braces belong to the key, so {surface} does not match the start of {surfaceRaised} and
    // longer names need not come first. The digits of a tint are its opacity in percent:
    // {accentTint08} is the accent at 0.08, {accentTint50} at 0.5. Entries hold bare values to
    // which the template adds property name and semicolon, except for {bold} and {semibold}.
    const std::vector<std::pair<QString, QString>> tokens = {
        {QStringLiteral("{textPrimary}"), css(textPrimary())},
        {QStringLiteral("{textMuted}"), css(textMuted())},
        {QStringLiteral("{textHint}"), css(textHint())},
        {QStringLiteral("{background}"), css(background())},
        {QStringLiteral("{sidebar}"), css(sidebar())},
        {QStringLiteral("{surfaceRaised}"), css(surfaceRaised())},
        {QStringLiteral("{surface}"), css(surface())},
        {QStringLiteral("{borderStrong}"), css(borderStrong())},
        {QStringLiteral("{border}"), css(border())},
        {QStringLiteral("{accentHover}"), css(accentHover())},
        {QStringLiteral("{accentPressed}"), css(accentPressed())},
        {QStringLiteral("{accentTint08}"), css(tint(accent(), 0.08))},
        {QStringLiteral("{accentTint10}"), css(tint(accent(), 0.10))},
        {QStringLiteral("{accentTint12}"), css(tint(accent(), 0.12))},
        {QStringLiteral("{accentTint16}"), css(tint(accent(), 0.16))},
        {QStringLiteral("{accentTint28}"), css(tint(accent(), 0.28))},
        {QStringLiteral("{accentTint35}"), css(tint(accent(), 0.35))},
        {QStringLiteral("{accentTint50}"), css(tint(accent(), 0.5))},
        {QStringLiteral("{onAccent}"), css(onAccent())},
        {QStringLiteral("{accent}"), css(accent())},
        {QStringLiteral("{errorHover}"), css(errorHover())},
        {QStringLiteral("{errorPressed}"), css(errorPressed())},
        {QStringLiteral("{errorTint10}"), css(tint(error(), 0.10))},
        {QStringLiteral("{errorTint50}"), css(tint(error(), 0.5))},
        {QStringLiteral("{onError}"), css(onError())},
        {QStringLiteral("{error}"), css(error())},
        {QStringLiteral("{scrollHandleHover}"), css(scrollHandleHover())},
        {QStringLiteral("{scrollHandle}"), css(scrollHandle())},
        {QStringLiteral("{amberHover}"), css(amberHover())},
        {QStringLiteral("{amberPressed}"), css(amberPressed())},
        {QStringLiteral("{amberTint10}"), css(tint(amber(), 0.10))},
        {QStringLiteral("{amberTint35}"), css(tint(amber(), 0.35))},
        {QStringLiteral("{errorTint35}"), css(tint(error(), 0.35))},
        {QStringLiteral("{amber}"), css(amber())},
        {QStringLiteral("{px11}"), scaledPx(*this, 11)},
        {QStringLiteral("{px12}"), scaledPx(*this, 12)},
        {QStringLiteral("{px13}"), scaledPx(*this, 13)},
        {QStringLiteral("{px14}"), scaledPx(*this, 14)},
        {QStringLiteral("{px15}"), scaledPx(*this, 15)},
        {QStringLiteral("{bold}"), familyRule(QFont::Bold)},
        {QStringLiteral("{semibold}"), familyRule(QFont::DemiBold)},
    };
    // Each token works on the result of the one before, so a value that held the placeholder of a
    // later entry would be filled in too. Values should stay free of braces.
    for (const auto &[token, value] : tokens) {
        // Replaces every occurrence. A placeholder without an entry is passed over in silence and
        // stays in the sheet as literal text, which is no valid property value, so a new name in
        // the template has to be added to the list in the same change.
        sheet.replace(token, value);
    }

    // Text styles for labels, then tones, so a tone overrides the style's colour.
    const std::pair<TextStyle, QColor> styles[] = {
        {TextStyle::HeadlineLarge, textPrimary()}, {TextStyle::HeadlineMedium, textPrimary()},
        {TextStyle::HeadlineSmall, textPrimary()}, {TextStyle::TitleLarge, textPrimary()},
        {TextStyle::TitleMedium, textPrimary()},   {TextStyle::TitleSmall, textMuted()},
        {TextStyle::BodyLarge, textPrimary()},     {TextStyle::BodyMedium, textPrimary()},
        {TextStyle::BodySmall, textMuted()},       {TextStyle::LabelLarge, textPrimary()},
        {TextStyle::LabelSmall, textHint()},
    };
    // These rules follow the template, so they win over its rules of equal weight. The general
    // QWidget colour gives way in any case, since a selector with an attribute outranks a bare
    // type.
    for (const auto &[style, colour] : styles) {
        // A single arg() call with three texts fills the markers in one pass, so a percent sign in
        // a family name cannot be taken for a marker, and %1 serves both selectors. The name must
        // be the very text a widget carries in its textStyle property, or the rule does not match.
        sheet += QStringLiteral("QLabel[textStyle=\"%1\"], QCheckBox[textStyle=\"%1\"] { %2 color: %3; }\n")
                     .arg(textStyleName(style), fontRule(*this, style), css(colour));
    }
    // A tone sets the colour and nothing else: a label with BodySmall and the tone "error" keeps
    // the small font and takes the error colour. The selector names QLabel alone, so a check box
    // with a text style does not react to a tone.
    const std::pair<const char *, QColor> tones[] = {
        {"muted", textMuted()}, {"hint", textHint()},       {"accent", accent()},
        {"error", error()},     {"secondary", secondary()}, {"amber", amber()},
    };
    for (const auto &[tone, colour] : tones) {
        // Tone and textStyle selectors weigh the same, one type and one attribute each, so
        // position alone decides between them and this loop has to stay the later one.
        sheet += QStringLiteral("QLabel[tone=\"%1\"] { color: %2; }\n").arg(QLatin1String(tone), css(colour));
    }
    // The sheet now holds the filled template, eleven text style rules and six tone rules, in that
    // order. A template rule meant to override a label's style or tone therefore needs a more
    // specific selector.
    return sheet;
}
