/*
 * Measures the signed angle between two vectors.
 */
#include "src/plugin/VectorExtension.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace pagelift::plugin {

float VectorExtension::AngleBetween(const glm::vec2& p1, const glm::vec2& p2)
{
    const float lengths = glm::length(p1) * glm::length(p2);
    if (lengths < 1e-15f)
        return 0;
    // Rounding can push the quotient just past 1, where acos gives NaN.
    const float cosine = std::clamp(glm::dot(p1, p2) / lengths, -1.0f, 1.0f);
    const float degrees = std::acos(cosine) * 57.29578f;
    // p1 turned a quarter left gives the sign: from (1, 0) to (0, -1) the dot product is -1, so
    // the result is -90.
    return glm::dot(glm::vec2(-p1.y, p1.x), p2) < 0 ? -degrees : degrees;
}

} // namespace pagelift::plugin
