/*
 * Turns a JSON asset into a list of animation states and back, and finds a state by name. Parse
 * fills a local controller and returns it only once each state and the default have passed their
 * checks, so callers never see a half-read one. ToJson leaves out the controller's own name, which
 * Parse takes from its caller instead.
 */
#include "engine/model/AnimatorController.h"

#include "engine/core/Log.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace pagelift {

std::shared_ptr<AnimatorController> AnimatorController::Parse(std::span<const std::uint8_t> json, std::string name)
{
    auto refuse = [&](const std::string& why) {
        Log::Error("AnimatorController", "cannot read \"" + name + "\": " + why);
        return nullptr;
    };
    // The false turns exceptions off: bad syntax gives a discarded value, tested next.
    nlohmann::json doc = nlohmann::json::parse(json.begin(), json.end(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object())
        return refuse("not a JSON object");
    auto controller = std::make_shared<AnimatorController>();
    controller->name = std::move(name);
    const auto states = doc.find("states");
    if (states == doc.end() || !states->is_array() || states->empty())
        return refuse("no states");
    for (const auto& entry : *states) {
        // The contains tests must precede the lookups, as [] on a const JSON object requires the
        // key to exist.
        if (!entry.is_object() || !entry.contains("name") || !entry["name"].is_string() || !entry.contains("clip") || !entry["clip"].is_string())
            return refuse("a state without a name or clip");
        State state {entry["name"], entry["clip"]};
        // Loop and speed are optional, and one of the wrong type is ignored, leaving true and 1.0.
        if (auto loop = entry.find("loop"); loop != entry.end() && loop->is_boolean())
            state.loop = *loop;
        if (auto speed = entry.find("speed"); speed != entry.end() && speed->is_number())
            state.speed = speed->get<float>();
        // A number can fit a double yet not a float: 1e39 becomes infinity and is refused here.
        // Zero and negative speeds pass.
        if (!std::isfinite(state.speed))
            return refuse("state \"" + state.name + "\" has no usable speed");
        controller->states.push_back(std::move(state));
    }
    // Without a "defaultState" text the first state is used; the array was checked to be
    // non-empty, so front() exists.
    controller->defaultState = controller->states.front().name;
    if (auto initial = doc.find("defaultState"); initial != doc.end() && initial->is_string()) {
        if (!controller->FindState(initial->get<std::string>()))
            return refuse("default state \"" + initial->get<std::string>() + "\" is not a state");
        controller->defaultState = *initial;
    }
    return controller;
}

std::string AnimatorController::ToJson() const
{
    // The ordered type writes members in the order they are added here, where plain json would
    // sort them by name.
    nlohmann::ordered_json doc;
    doc["defaultState"] = defaultState;
    doc["states"] = nlohmann::ordered_json::array();
    for (const State& state : states)
        doc["states"].push_back({{"name", state.name}, {"clip", state.clip}, {"loop", state.loop}, {"speed", state.speed}});
    return doc.dump(2) + "\n";
}

const AnimatorController::State* AnimatorController::FindState(std::string_view stateName) const
{
    // Parse lets duplicate names through, and the first match wins. The pointer goes stale when
    // states is changed.
    for (const State& state : states) {
        if (state.name == stateName)
            return &state;
    }
    return nullptr;
}

} // namespace pagelift
