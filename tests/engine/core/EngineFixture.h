#pragma once

#include "engine/core/Clock.h"
#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace pagelift::test {

// A fresh engine on a manual clock for each test.
class EngineTest : public ::testing::Test {
protected:
    // Advances the clock by `dt` and runs one frame.
    void Step(double dt = 1.0 / 30.0)
    {
        clock.Advance(dt);
        engine.RunFrame();
    }
    void Steps(int frames, double dt = 1.0 / 30.0)
    {
        for (int i = 0; i < frames; ++i)
            Step(dt);
    }

    // Declared before the engine, so hooks run at its teardown can still write.
    std::vector<std::string> journal;
    ManualClock clock;
    Engine engine { clock };
};

// Writes the name of every hook it receives into a shared journal.
class Recorder : public Component {
public:
    explicit Recorder(std::vector<std::string>& journal, std::string tag = "")
        : journal_(journal), tag_(std::move(tag))
    {
    }

protected:
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override { Note("Update"); }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }

private:
    void Note(const char* hook) { journal_.push_back(tag_.empty() ? hook : tag_ + "." + hook); }
    std::vector<std::string>& journal_;
    std::string tag_;
};

} // namespace pagelift::test
