/*
 * Stateless checks on URL text: one resolves a Location value, the other words the reason a hop is
 * barred, and an empty result from the second lets it proceed.
 */
#include "engine/net/WebRedirect.h"

#include "engine/net/ParsedUrl.h"

namespace pagelift {

std::optional<std::string> WebRedirect::Resolve(std::string_view answered, std::string_view location)
{
    auto base = ParsedUrl::Parse(answered);
    auto resolved = base ? base->Resolve(location) : std::nullopt;
    if (!resolved)
        return std::nullopt;
    return resolved->Text();
}

std::optional<std::string> WebRedirect::Refusal(std::string_view first, std::string_view current, std::string_view target, bool hasBody)
{
    auto from = ParsedUrl::Parse(current);
    auto to = ParsedUrl::Parse(target);
    if (!to)
        return "a redirect to an unreadable location is not followed";
    if (from && from->Scheme() == "https" && to->Scheme() != "https")
        return "a redirect from https to " + std::string(target) + " is not followed";
    if (!hasBody)
        return std::nullopt;
    auto origin = ParsedUrl::Parse(first);
    // Compared with the first URL rather than the current one, so a chain of hops cannot carry the
    // body to another origin step by step.
    if (!origin || origin->Origin() != to->Origin())
        return "a request with a body is not redirected to another origin (" + std::string(target) + ")";
    return std::nullopt;
}

} // namespace pagelift
