#pragma once

#include "engine/services.h"

#include <QString>

#include <memory>

namespace baylo::host {

// The freedesktop autostart entry `<directory>/baylo.desktop` that starts `program` at login.
class AutostartEntry : public engine::LoginItem {
public:
    AutostartEntry(QString directory, QString program);

    [[nodiscard]] bool isEnabled() const override;
    [[nodiscard]] bool setEnabled(bool enabled) override;

    [[nodiscard]] QString path() const;
    // The entry's text for the program.
    [[nodiscard]] QString contents() const;

private:
    QString m_directory;
    QString m_program;
};

// `program` as one argument of a desktop entry's Exec key: quoted and escaped when it has to be.
[[nodiscard]] QString desktopExecArgument(const QString& program);

// This system's login item for the running program (the user's autostart folder off macOS).
[[nodiscard]] std::shared_ptr<engine::LoginItem> loginItemForThisProgram();

} // namespace baylo::host
