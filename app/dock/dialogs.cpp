/*
 * Supplies the default file question, which passes the choice to the engine's file dialogs and
 * waits for the path.
 */
#include "app/dock/dialogs.h"

namespace baylo {

QCoro::Task<std::optional<QString>> Dialogs::chooseFile(engine::FileChoice choice)
{
    const auto files = engine::Services::instance().fileDialogs();
    if (!files)
        co_return std::nullopt;
    auto chosen = files->chooseFile(std::move(choice));
    std::optional<QString> path = co_await chosen;
    co_return path;
}

} // namespace baylo
