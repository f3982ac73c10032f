#pragma once

#include "app/dock/homestate.h"
#include "app/screens/models/dialoghost.h"

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace baylo {

// The home screen's owner of its state: one HomeState and the dialogs it asks through, for the
// whole life of the screen, plus the screen's own actions on the window and the maker's site.
class HomeScreen : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(HomeState* state READ state CONSTANT)
    Q_PROPERTY(DialogHost* dialogs READ dialogs CONSTANT)

public:
    explicit HomeScreen(QObject* parent = nullptr);
    ~HomeScreen() override;

    [[nodiscard]] HomeState* state() const { return m_state; }
    [[nodiscard]] DialogHost* dialogs() const { return m_dialogs; }

    // The header's window dots and a drag on the window's background, through window management.
    Q_INVOKABLE void closeWindow();
    Q_INVOKABLE void minimizeWindow();
    Q_INVOKABLE void startDragging();
    // The footer link.
    Q_INVOKABLE void openMakerSite();
    // Ctrl+Q (Command-Q): the program ends, as "Quit Baylo" ends it.
    Q_INVOKABLE void quit();

private:
    DialogHost* m_dialogs;
    HomeState* m_state;
};

// The program that opens an address with the user's preferred application.
[[nodiscard]] QString openerProgram();
// What the footer link opens: the build's BAYLO_MAKER_URL, or else the bundled About page, written
// out to the user's cache folder so that another program can read it (an empty URL when it cannot be).
[[nodiscard]] QUrl makerAddress();

// Starts the opener with the address as its one argument and waits for it to end; its exit status is
// not looked at. When it cannot start, the error toast "Could not open website".
QCoro::Task<> openMakerLink(QPointer<HomeState> state);

} // namespace baylo
