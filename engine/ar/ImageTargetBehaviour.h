#pragma once

#include "engine/ar/ImageTracker.h"
#include "engine/core/Component.h"

#include <cstdint>
#include <string>

namespace pagelift {

class DataSet;

// The scene side of one image target: the object tracker creates an object
// with this component for every target of an activated dataset, keeps its
// state current, and tells the object's DefaultTrackableEventHandler
// components when the page is found and lost.
class ImageTargetBehaviour : public Component {
public:
    ImageTargetBehaviour(const DataSet& dataSet, std::string targetName, float width, float height)
        : dataSet_(&dataSet), targetName_(std::move(targetName)), width_(width), height_(height)
    {
    }

    const DataSet& GetDataSet() const { return *dataSet_; }
    const std::string& TargetName() const { return targetName_; }
    // The page's physical extents, as the database gives them.
    float Width() const { return width_; }
    float Height() const { return height_; }

    bool IsTracked() const { return tracked_; }
    // The page outline in camera pixels; current while tracked.
    const PageOutline& Outline() const { return outline_; }
    // Grows with every found notice of any target, so the page found last
    // can be told.
    std::uint64_t FoundOrder() const { return foundOrder_; }

    // Called by the object tracker each frame.
    void Apply(const TargetTrackingResult& result);

private:
    const DataSet* dataSet_;
    std::string targetName_;
    float width_;
    float height_;
    bool tracked_ = false;
    PageOutline outline_{};
    std::uint64_t foundOrder_ = 0;
};

} // namespace pagelift
