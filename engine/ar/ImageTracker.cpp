/*
 * Finds and follows known pages in a stream of camera frames and turns the raw per-frame outcome
 * into steady found and lost changes. For each frame, Process first lets Follow carry known poses
 * over from the previous frame, then lets Search look for the remaining pages, and finally runs
 * Update on every slot. The slots, the previous frame and the results live in State and carry over
 * between calls, so frames must come in order. SetTargets must come first for there to be anything
 * to find.
 */
#include "engine/ar/ImageTracker.h"

#include "engine/ar/vision/Detector.h"
#include "engine/ar/vision/Geometry.h"
#include "engine/ar/vision/LineCheck.h"
#include "engine/ar/vision/LineMap.h"
#include "engine/ar/vision/PageTracker.h"
#include "engine/ar/vision/RgbaView.h"
#include "engine/core/Log.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <chrono>
#include <optional>

namespace pagelift {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kMinFrameSide = 32;

// While a page is followed the others are searched for on every third frame
// only: a search costs more than following, and a second page found a tenth
// of a second later is not noticed, a frame over its budget is.
constexpr int kSearchEveryWhileFollowing = 3;

double MillisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// following says that a pose is held to track from, while result.found is the reported state,
// which lags behind it by the counts in verified and misses.
struct TargetSlot {
    explicit TargetSlot(const TargetRecord& record) : model(record) { result.name = record.name; }

    vision::TargetModel model;
    vision::PageTracker tracker;
    bool following = false;
    int verified = 0;
    int misses = 0;
    TargetTrackingResult result;
};

} // namespace

struct ImageTracker::State {
    std::vector<std::unique_ptr<TargetSlot>> slots;
    std::vector<TargetTrackingResult> results;
    std::optional<vision::FrameContext> previous;
    vision::Detector detector;
    TrackerTimings timings;
    int framesSinceSearch = 0;

    void Follow(vision::FrameContext& frame, std::vector<bool>& seen)
    {
        for (std::size_t i = 0; i < slots.size(); ++i) {
            auto& slot = *slots[i];
            // Tracking compares two frames, so the first frame after a reset or a change of frame
            // size drops every pose and leaves the pages to Search.
            if (slot.following && previous && previous->Size() == frame.Size()) {
                slot.following = slot.tracker.Track(slot.model, *previous, frame);
                timings.anchorings += slot.tracker.Anchored();
            } else {
                slot.following = false;
            }
            seen[i] = slot.following;
        }
    }

    // Pages followed in this frame, blacked out of the detection mask.
    cv::Mat FollowedMask(cv::Size size) const
    {
        // Stays empty when no followed page can be projected; otherwise white is open to detection
        // and black is not.
        cv::Mat mask;
        for (const auto& slot : slots) {
            vision::Quad outline;
            if (!slot->following || !vision::ProjectQuad(slot->tracker.Pose(), slot->model.Corners(), outline))
                continue;
            if (mask.empty())
                mask = cv::Mat(size, CV_8U, cv::Scalar(255));
            std::vector<cv::Point> polygon;
            for (const auto& p : outline)
                polygon.emplace_back(int(p.x), int(p.y));
            cv::fillConvexPoly(mask, polygon, cv::Scalar(0));
        }
        return mask;
    }

    bool SearchDue()
    {
        // The counter moves only while a page is followed: it reaches 1 and 2 on two skipped
        // frames, and 3 starts a search. With no page followed, every frame is searched.
        const bool anyFollowed = std::any_of(slots.begin(), slots.end(), [](const auto& slot) { return slot->following; });
        if (anyFollowed && ++framesSinceSearch < kSearchEveryWhileFollowing)
            return false;
        framesSinceSearch = 0;
        return true;
    }

    void Search(vision::FrameContext& frame, std::vector<bool>& seen)
    {
        if (!SearchDue())
            return;
        std::optional<vision::FrameFeatures> features;
        for (std::size_t i = 0; i < slots.size(); ++i) {
            auto& slot = *slots[i];
            if (slot.following)
                continue;
            // Features are computed once, for the first slot that needs them, and shared by the
            // rest; if every page is followed, the cost is saved altogether.
            if (!features)
                features = vision::DetectFrameFeatures(frame, FollowedMask(frame.Size()));
            const auto pose = detector.Detect(frame, *features, slot.model);
            // The order matters: Start must succeed before the comparison, which reads the
            // tracker's pose. A rejected slot stays unfollowed and is tried again at the next
            // search.
            if (pose && slot.tracker.Start(slot.model, *pose, frame) && !AnotherPageFitsBetter(i, frame)) {
                slot.following = true;
                seen[i] = true;
            }
        }
    }

    // The pages of one theme often share most of their artwork (a border, a
    // sun, a ground line), so one page's pose on its sibling can pass the
    // line check alone; the page under an outline is the target whose lines
    // agree best with the frame there.
    bool AnotherPageFitsBetter(std::size_t which, vision::FrameContext& frame) const
    {
        vision::Quad outline;
        if (!vision::ProjectQuad(slots[which]->tracker.Pose(), slots[which]->model.Corners(), outline))
            return true;
        const double own = AgreementInside(slots[which]->model, outline, frame);
        for (std::size_t j = 0; j < slots.size(); ++j) {
            // A tie counts against the candidate, so a page is accepted only if its agreement is
            // strictly higher than that of every other target.
            if (j != which && AgreementInside(slots[j]->model, outline, frame) >= own)
                return true;
        }
        return false;
    }

    static double AgreementInside(const vision::TargetModel& model, const vision::Quad& outline,
                                  vision::FrameContext& frame)
    {
        const auto corners = model.Corners();
        // Each model is stretched from its own corners onto the same outline, so pages of
        // different sizes are compared over the same part of the frame.
        const cv::Matx33d toFrame = cv::getPerspectiveTransform(corners.data(), outline.data());
        // The scaling is applied after the projection and halves frame coordinates to suit the
        // half-size line image: (640, 360) becomes (320, 180).
        return vision::LineAgreement(model.verifyMap, model.verifyScale, frame.HalfLines(),
                                     cv::Matx33d(0.5, 0, 0, 0, 0.5, 0, 0, 0, 1) * toFrame);
    }

    static void Update(TargetSlot& slot, bool seen)
    {
        // A change is reported for one update only. Found needs kFoundFrames sightings in a row,
        // as one miss sets verified back to 0; lost needs kLostFrames misses in a row, as one
        // sighting clears them.
        auto& r = slot.result;
        r.change = TrackingChange::None;
        r.seen = seen;
        if (seen) {
            vision::Quad outline;
            // If the pose cannot be projected, the outline keeps its last value and the sighting
            // still counts.
            if (vision::ProjectQuad(slot.tracker.Pose(), slot.model.Corners(), outline)) {
                for (int k = 0; k < 4; ++k)
                    r.outline[k] = {outline[k].x, outline[k].y};
            }
            ++slot.verified;
            slot.misses = 0;
            if (!r.found && slot.verified >= kFoundFrames) {
                r.found = true;
                r.change = TrackingChange::Found;
            }
            return;
        }
        slot.verified = 0;
        if (r.found && ++slot.misses >= kLostFrames) {
            r.found = false;
            slot.misses = 0;
            r.change = TrackingChange::Lost;
        }
    }
};

ImageTracker::ImageTracker() : state_(std::make_unique<State>()) {}

ImageTracker::~ImageTracker() = default;

void ImageTracker::SetTargets(const std::vector<const TargetRecord*>& targets)
{
    // Slots keep the order of the given list, and so do the results. The pointers must not be
    // null.
    state_->slots.clear();
    for (const TargetRecord* target : targets)
        state_->slots.push_back(std::make_unique<TargetSlot>(*target));
    Reset();
}

const std::vector<TargetTrackingResult>& ImageTracker::Process(const RgbaBuffer& frame)
{
    auto& s = *state_;
    s.timings = {};
    // An unusable buffer leaves slots and previous frame as they were, so following can go on from
    // there with the next complete frame.
    if (frame.Empty() || frame.pixels.size() < std::size_t(frame.width) * frame.height * 4)
        return s.results;
    const cv::Mat rgba = vision::RgbaView(frame);
    vision::FrameContext context(vision::GrayFromRgba(rgba));
    std::vector<bool> seen(s.slots.size(), false);
    // A frame too small to hold a page counts as a frame without one.
    if (frame.width >= kMinFrameSide && frame.height >= kMinFrameSide) {
        try {
            auto start = Clock::now();
            // Following goes first because Search skips the followed pages and masks out their
            // areas.
            s.Follow(context, seen);
            s.timings.trackingMs = MillisecondsSince(start);
            start = Clock::now();
            s.Search(context, seen);
            s.timings.detectionMs = MillisecondsSince(start);
        } catch (const cv::Exception& e) {
            Log::Error("ImageTracker", std::string("frame skipped: ") + e.what());
            // The failure may have come halfway through the slots, so all poses are dropped and
            // the frame counts as one without pages.
            for (auto& slot : s.slots)
                slot->following = false;
            std::fill(seen.begin(), seen.end(), false);
        }
    }
    s.results.clear();
    for (std::size_t i = 0; i < s.slots.size(); ++i) {
        State::Update(*s.slots[i], seen[i]);
        s.results.push_back(s.slots[i]->result);
    }
    // Moved last, as the context is not usable afterwards; the next Follow tracks from it.
    s.previous.emplace(std::move(context));
    return s.results;
}

void ImageTracker::Reset()
{
    auto& s = *state_;
    s.previous.reset();
    s.results.clear();
    s.framesSinceSearch = 0;
    // The models stay loaded and only the tracking state goes. The name is set again because the
    // fresh result has lost it, and the results are refilled so that each target has an entry
    // before the next frame.
    for (auto& slot : s.slots) {
        slot->following = false;
        slot->verified = 0;
        slot->misses = 0;
        slot->result = TargetTrackingResult{};
        slot->result.name = slot->model.name;
        s.results.push_back(slot->result);
    }
}

const std::vector<TargetTrackingResult>& ImageTracker::Results() const
{
    return state_->results;
}

const TrackerTimings& ImageTracker::LastTimings() const
{
    return state_->timings;
}

} // namespace pagelift
