#pragma once
#include <QLocale>
#include <QWidget>

class PageWidget;

// The application root: hosts the home page and is the navigator's host, so
// dialogs, toasts and the busy overlay draw over every screen.
class CommonGetMaterialApp : public QWidget {
    Q_OBJECT
public:
    explicit CommonGetMaterialApp(PageWidget* home, QWidget* parent = nullptr);
    ~CommonGetMaterialApp() override;
    PageWidget* home() const { return _home; }
    QLocale locale() const { return QLocale(QLocale::Chinese, QLocale::China); }

private:
    PageWidget* _home;
};
