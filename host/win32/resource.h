// Resource identifiers of travik_app.exe.
#define IDI_APP_ICON 101
