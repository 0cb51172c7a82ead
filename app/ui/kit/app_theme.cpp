/*
 * Supplies the colours, fonts, palette and animation settings of the UI and applies them to the
 * application. A style's size, weight and spacing come from one table, specOf, and an AppTheme
 * adds only a text scale to it. install() sets up the application from the current theme; after
 * that, setCurrent re-applies font and style sheet when the scale changes. Bundled fonts may load
 * during install() or later through loadFonts(), and the family names found then feed every font
 * built by font(). The theme, the font data and the flags are process-wide and unlocked, so they
 * belong to the GUI thread.
 */
#include "kit/app_theme.h"

#include <QVariantAnimation>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <map>

#include <QApplication>
#include <QFontDatabase>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>

#include "members/member.h"

namespace AppColors {
QColor background()
{
    return QColor(0x07, 0x07, 0x0D);
}
QColor sidebar()
{
    return QColor(0x0C, 0x0C, 0x14);
}
QColor surface()
{
    return QColor(0x10, 0x10, 0x18);
}
QColor border()
{
    return QColor(0x1A, 0x1A, 0x28);
}
QColor textPrimary()
{
    return QColor(0xEE, 0xEE, 0xF8);
}
QColor textMuted()
{
    return QColor(0x98, 0x98, 0xB8);
}
QColor textHint()
{
    return QColor(0x5A, 0x5A, 0x7A);
}
QColor accent()
{
    return QColor(0x00, 0xE5, 0xA0);
}
QColor onAccent()
{
    return QColor(0x07, 0x07, 0x0D);
}
QColor secondary()
{
    return QColor(0x4D, 0x9F, 0xFF);
}
QColor error()
{
    return QColor(0xFF, 0x4D, 0x6D);
}
QColor amber()
{
    return QColor(0xFF, 0xB8, 0x30);
}
QColor gold()
{
    return QColor(0xFF, 0xD5, 0x4F);
}
QColor purple()
{
    return QColor(0xA7, 0x8B, 0xFA);
}
QColor cyan()
{
    return QColor(0x22, 0xD3, 0xEE);
}
QColor orange()
{
    return QColor(0xFF, 0x98, 0x00);
}
QColor orangeHover()
{
    return QColor(0xFF, 0xAC, 0x33);
}
QColor orangePressed()
{
    return QColor(0xE6, 0x89, 0x00);
}
QColor onError()
{
    return QColor(0xFF, 0xFF, 0xFF);
}
QColor surfaceRaised()
{
    return QColor(0x15, 0x15, 0x20);
}
QColor scrim()
{
    return QColor(0, 0, 0, 153);
}
QColor borderStrong()
{
    return QColor(0x2A, 0x2A, 0x3C);
}
QColor accentHover()
{
    return QColor(0x3D, 0xEC, 0xB8);
}
QColor accentPressed()
{
    return QColor(0x00, 0xC4, 0x89);
}
QColor errorHover()
{
    return QColor(0xFF, 0x6E, 0x88);
}
QColor errorPressed()
{
    return QColor(0xE0, 0x3A, 0x58);
}
QColor scrollHandle()
{
    return QColor(0x26, 0x26, 0x38);
}
QColor scrollHandleHover()
{
    return QColor(0x3A, 0x3A, 0x52);
}
QColor textSelected()
{
    return QColor(0xFF, 0xFF, 0xFF);
}
QColor amberHover()
{
    return QColor(0xFF, 0xC8, 0x5A);
}
QColor amberPressed()
{
    return QColor(0xE6, 0xA0, 0x20);
}

QColor standing(MemberStanding standing)
{
    switch (standing) {
    case MemberStanding::Active:
        return accent();
    case MemberStanding::Expiring:
        return amber();
    case MemberStanding::Overdue:
        return error();
    case MemberStanding::Inactive:
        return textHint();
    case MemberStanding::Frozen:
        return cyan();
    }
    // Reached only by a value outside the enum, which is shown like an inactive member.
    return textHint();
}

// The opacity is clamped to 0..1 and multiplies the colour's own alpha rather than replacing it:
// the scrim at 0.6 tinted with 0.5 ends at 0.3.
QColor tint(const QColor &color, double opacity)
{
    QColor c = color;
    c.setAlphaF(static_cast<float>(std::clamp(opacity, 0.0, 1.0) * color.alphaF()));
    return c;
}

// The accent gives "#00E5A0" and the scrim "rgba(0, 0, 0, 153)": alpha is written on the 0 to 255
// scale, not as a fraction.
QString css(const QColor &color)
{
    if (color.alpha() == 255) {
        return color.name(QColor::HexRgb).toUpper();
    }
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alpha());
}
} // namespace AppColors

namespace AppMotion {
namespace {
// Read when duration() is called, so switching it does not alter an animation that already has its
// length.
bool g_enabled = true;
}
bool enabled()
{
    return g_enabled;
}
void setEnabled(bool on)
{
    g_enabled = on;
}
int duration(int ms)
{
    return g_enabled ? ms : 0;
}
// The animation keeps the raw pointer, so *value must live as long as the animation can run; a
// member of owner is the natural place. The on/off switch is not consulted here, so the caller
// should pass its length through duration().
QVariantAnimation *tween(QWidget *owner, double *value)
{
    auto *animation = new QVariantAnimation(owner);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    // With owner as the context object, the connection ends when owner is destroyed.
    QObject::connect(animation, &QVariantAnimation::valueChanged, owner, [owner, value](const QVariant &step) {
        *value = step.toDouble();
        owner->update();
    });
    return animation;
}

} // namespace AppMotion

namespace {

struct StyleSpec
{
    double size;
    QFont::Weight weight;
    double letterSpacing;
};

// Sizes are unscaled pixels; callers multiply them by the text scale. Letter spacing is in
// absolute pixels and is used as it stands at every scale. A value outside the enum gets the same
// figures as BodyMedium.
StyleSpec specOf(TextStyle style)
{
    switch (style) {
    case TextStyle::HeadlineLarge:
        return {28, AppTheme::kHeavy, 0};
    case TextStyle::HeadlineMedium:
        return {22, QFont::Bold, 0};
    case TextStyle::HeadlineSmall:
        return {18, QFont::Bold, 0};
    case TextStyle::TitleLarge:
        return {16, QFont::Bold, 0};
    case TextStyle::TitleMedium:
        return {14, QFont::DemiBold, 0};
    case TextStyle::TitleSmall:
        return {13, QFont::DemiBold, 0};
    case TextStyle::BodyLarge:
        return {16, QFont::Normal, 0};
    case TextStyle::BodyMedium:
        return {14, QFont::Normal, 0};
    case TextStyle::BodySmall:
        return {12, QFont::Normal, 0};
    case TextStyle::LabelLarge:
        return {13, QFont::Bold, 0.3};
    case TextStyle::LabelSmall:
        return {11, QFont::DemiBold, 0};
    }
    return {14, QFont::Normal, 0};
}

// Built on first use, so it is ready even if another static initialiser asks for it.
AppTheme &currentTheme()
{
    static AppTheme theme = AppTheme::dark();
    return theme;
}

bool g_installed = false;

// Family names of the weights the platform did not file under "DM Sans" (on
// Windows the weights outside regular/bold come in as e.g. "DM Sans SemiBold").
std::map<int, QString> &weightFamilies()
{
    static std::map<int, QString> families;
    return families;
}

// Kept outside loadBundledFonts() so that loadFonts() can test it without starting a load.
bool &fontsLoaded()
{
    static bool loaded = false;
    return loaded;
}

void loadBundledFonts()
{
    bool &loaded = fontsLoaded();
    if (loaded) {
        return;
    }
    // Set before the loop, so a face that fails to load is reported once and not tried again by a
    // later call.
    loaded = true;
    const std::pair<const char *, QFont::Weight> files[] = {
        {"Regular", QFont::Normal}, {"Medium", QFont::Medium},       {"SemiBold", QFont::DemiBold},
        {"Bold", QFont::Bold},      {"ExtraBold", QFont::ExtraBold},
    };
    for (const auto &[name, weight] : files) {
        const QString path = QStringLiteral(":/travik/fonts/DMSans-%1.ttf").arg(QLatin1String(name));
        const int id = QFontDatabase::addApplicationFont(path);
        if (id < 0) {
            qWarning("Could not load the bundled font %s", qPrintable(path));
            continue;
        }
        // Fontconfig files every face under "DM Sans" as well, and that alone
        // is cheaper: each family name in use costs a fallback query of its
        // own. Only a face missing there needs its own name.
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        if (!families.isEmpty() && !families.contains(AppTheme::fontFamily())) {
            // If the semi-bold face comes in only as "DM Sans SemiBold", that name is stored under
            // DemiBold and fontFamilies() puts it first for that weight.
            weightFamilies()[weight] = families.constFirst();
        }
    }
    // Covers fonts that name only DM Sans and so do not carry the list from fontFamilies().
    QFont::insertSubstitution(AppTheme::fontFamily(), AppTheme::emojiFamily());
}

} // namespace

// The breakpoint itself is not wide: 900 gives scale 1.0 and 901 gives 1.12.
AppTheme AppTheme::dark(std::optional<int> windowWidth)
{
    const bool wide = windowWidth.has_value() && isWide(*windowWidth);
    return AppTheme(wide ? kWideTextScale : 1.0);
}

const AppTheme &AppTheme::current()
{
    return currentTheme();
}

void AppTheme::setCurrent(const AppTheme &theme)
{
    // Must be compared before the assignment below, which overwrites the old scale. The scale is
    // the theme's only field, so an equal one leaves nothing to re-apply and spares the costly
    // restyling of all widgets.
    const bool changed = !qFuzzyCompare(currentTheme().m_textScale, theme.m_textScale);
    currentTheme() = theme;
    // Before install() the theme is only stored; install() then picks it up through current(). The
    // palette is not set again because it does not depend on the scale.
    if (changed && g_installed && qApp != nullptr) {
        auto *app = qobject_cast<QApplication *>(qApp);
        if (app != nullptr) {
            app->setFont(theme.font(TextStyle::BodyMedium));
            app->setStyleSheet(theme.styleSheet());
        }
    }
}

double AppTheme::fontSize(TextStyle style) const
{
    return specOf(style).size * m_textScale;
}

// Rounds to the nearest whole pixel: BodyMedium at 1.12 is 15.68 and becomes 16, BodySmall is
// 13.44 and becomes 13.
int AppTheme::pixelSize(TextStyle style) const
{
    return static_cast<int>(std::lround(fontSize(style)));
}

QFont::Weight AppTheme::weight(TextStyle style) const
{
    return specOf(style).weight;
}

QFont AppTheme::font(TextStyle style) const
{
    const StyleSpec textStyle = specOf(style);
    // The size is scaled here because the overload taking a pixel size does no scaling; passing it
    // a value from fontSize() is right, scaling again is not.
    QFont f = font(textStyle.size * m_textScale, textStyle.weight);
    if (textStyle.letterSpacing != 0) {
        f.setLetterSpacing(QFont::AbsoluteSpacing, textStyle.letterSpacing);
    }
    return f;
}

QColor AppTheme::color(TextStyle style) const
{
    switch (style) {
    case TextStyle::TitleSmall:
    case TextStyle::BodySmall:
        return AppColors::textMuted();
    case TextStyle::LabelSmall:
        return AppColors::textHint();
    default:
        return AppColors::textPrimary();
    }
}

QFont AppTheme::font(double pixelSize, QFont::Weight weight) const
{
    QFont f;
    f.setFamilies(fontFamilies(weight));
    // Qt rejects pixel sizes of 0 or less, so anything that rounds below 1 is raised to 1.
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(pixelSize))));
    f.setWeight(weight);
    f.setStyleStrategy(QFont::PreferAntialias);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

// Starts from the system font, so neither the DM Sans family list nor the style's letter spacing
// applies; size and weight follow the style.
QFont AppTheme::monospaceFont(TextStyle style) const
{
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    f.setStyleHint(QFont::Monospace);
    f.setPixelSize(pixelSize(style));
    f.setWeight(weight(style));
    return f;
}

QString AppTheme::fontFamily()
{
    return QStringLiteral("DM Sans");
}

QString AppTheme::emojiFamily()
{
#if defined(Q_OS_WIN)
    return QStringLiteral("Segoe UI Emoji");
#elif defined(Q_OS_MACOS)
    return QStringLiteral("Apple Color Emoji");
#else
    return QStringLiteral("Noto Color Emoji");
#endif
}

// The order is the order of preference. Until the bundled fonts are loaded there are no
// weight-specific names, so a font made earlier lacks them and has to be made again.
QStringList AppTheme::fontFamilies(QFont::Weight weight)
{
    QStringList families;
    const auto it = weightFamilies().find(weight);
    if (it != weightFamilies().end()) {
        families << it->second;
    }
    families << fontFamily() << emojiFamily();
    return families;
}

void AppTheme::install(QApplication &app, FontLoading fonts)
{
    // Comes first because the application font below takes its family list from what loading
    // finds.
    if (fonts == FontLoading::Now)
        loadBundledFonts();
    // create() gives null if the style is unavailable, and the application then keeps the style it
    // has. Otherwise setStyle takes ownership.
    if (QStyle *fusion = QStyleFactory::create(QStringLiteral("Fusion"))) {
        app.setStyle(fusion);
    }
    const AppTheme &theme = current();
    app.setPalette(theme.palette());
    app.setFont(theme.font(TextStyle::BodyMedium));
    app.setStyleSheet(theme.styleSheet());
    // Set last: from here on setCurrent() and loadFonts() act on the application themselves.
    g_installed = true;
}

// Does nothing once loading has been attempted. Before install() it only loads, since install()
// sets the application font anyway.
void AppTheme::loadFonts()
{
    if (fontsLoaded())
        return;
    loadBundledFonts();
    // Fonts made before held no weight-specific family.
    if (auto *app = qobject_cast<QApplication *>(qApp); app != nullptr && g_installed)
        app->setFont(current().font(TextStyle::BodyMedium));
}

bool AppTheme::isInstalled()
{
    return g_installed;
}

QPalette AppTheme::palette() const
{
    using namespace AppColors;
    QPalette p;
    const auto setAll = [&p](QPalette::ColorRole role, const QColor &color) {
        p.setColor(QPalette::All, role, color);
    };
    setAll(QPalette::Window, background());
    setAll(QPalette::WindowText, textPrimary());
    setAll(QPalette::Base, sidebar());
    setAll(QPalette::AlternateBase, surface());
    setAll(QPalette::Text, textPrimary());
    setAll(QPalette::PlaceholderText, textHint());
    setAll(QPalette::Button, surface());
    setAll(QPalette::ButtonText, textPrimary());
    setAll(QPalette::BrightText, onError());
    // The highlight is translucent, so selected text keeps the normal text colour and stays
    // readable over it.
    setAll(QPalette::Highlight, tint(accent(), 0.28));
    setAll(QPalette::HighlightedText, textPrimary());
    setAll(QPalette::ToolTipBase, surface());
    setAll(QPalette::ToolTipText, textPrimary());
    setAll(QPalette::Link, accent());
    setAll(QPalette::LinkVisited, accent());
    setAll(QPalette::Light, surfaceRaised());
    setAll(QPalette::Midlight, border());
    setAll(QPalette::Mid, border());
    setAll(QPalette::Dark, sidebar());
    setAll(QPalette::Shadow, QColor(0, 0, 0));
    // Must follow the calls above, because setAll also writes the disabled group and would undo
    // these greyed text colours.
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        p.setColor(QPalette::Disabled, role, textHint());
    }
    return p;
}

// These strings become the value of the "textStyle" property, so renaming one means changing the
// style sheet rules that match it. A value outside the enum gives an empty string.
QString AppTheme::textStyleName(TextStyle style)
{
    switch (style) {
    case TextStyle::HeadlineLarge:
        return QStringLiteral("headlineLarge");
    case TextStyle::HeadlineMedium:
        return QStringLiteral("headlineMedium");
    case TextStyle::HeadlineSmall:
        return QStringLiteral("headlineSmall");
    case TextStyle::TitleLarge:
        return QStringLiteral("titleLarge");
    case TextStyle::TitleMedium:
        return QStringLiteral("titleMedium");
    case TextStyle::TitleSmall:
        return QStringLiteral("titleSmall");
    case TextStyle::BodyLarge:
        return QStringLiteral("bodyLarge");
    case TextStyle::BodyMedium:
        return QStringLiteral("bodyMedium");
    case TextStyle::BodySmall:
        return QStringLiteral("bodySmall");
    case TextStyle::LabelLarge:
        return QStringLiteral("labelLarge");
    case TextStyle::LabelSmall:
        return QStringLiteral("labelSmall");
    }
    return {};
}

void AppTheme::applyTextStyle(QWidget *widget, TextStyle style)
{
    if (widget == nullptr) {
        return;
    }
    // A style sheet cannot give letter spacing, so the widget's own font
    // carries it: the style sheet's font rule keeps what it does not set.
    // Under an application style sheet every re-polish first puts back the
    // font the widget had when it was first polished, which Qt keeps in this
    // property; so that is where the spacing must go, or a later re-polish
    // (a change of style or of scale) drops it again.
    QFont font = widget->font();
    // Set even when the spacing is 0, so a widget moved from LabelLarge to another style loses its
    // 0.3.
    font.setLetterSpacing(QFont::AbsoluteSpacing, specOf(style).letterSpacing);
    widget->setProperty("_q_styleSheetWidgetFont", QVariant::fromValue(font));
    widget->setFont(font);
    // Comes last because it may re-polish at once, and that polish must already find the font
    // stored above.
    setStyleProperty(widget, "textStyle", textStyleName(style));
}

// A null widget is ignored. The property is stored in either case below; only the re-polish
// depends on whether the widget has been polished.
void AppTheme::setStyleProperty(QWidget *widget, const char *name, const QVariant &value)
{
    if (widget == nullptr) {
        return;
    }
    widget->setProperty(name, value);
    // Not polished yet: its first polish (when it is shown) reads the property;
    // polishing now as well would match the style sheet twice.
    if (!widget->testAttribute(Qt::WA_WState_Polished)) {
        return;
    }
    // Style sheet rules that select on a property are not matched again when it merely changes, so
    // the old styling is removed and the rules are applied afresh.
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}
