/*
 * Checks MatchNearestTwo on 32-byte binary descriptors: the two distances per query row must equal
 * those of OpenCV's brute-force Hamming matcher, and indices with no train row to fill them must
 * be -1.
 */
#include "engine/ar/vision/HammingMatcher.h"

#include <gtest/gtest.h>

#include <opencv2/features2d.hpp>

namespace pagelift::vision {
namespace {

// The distances must be OpenCV's, whichever population count runs.
TEST(HammingMatcher, FindsTheSameTwoNearestDistancesAsOpenCv)
{
    cv::RNG rng(4);
    cv::Mat query(60, 32, CV_8U), train(300, 32, CV_8U);
    rng.fill(query, cv::RNG::UNIFORM, 0, 256);
    rng.fill(train, cv::RNG::UNIFORM, 0, 256);
    // Near copies, so that nearest distances are small and ties happen.
    for (int i = 0; i < 20; ++i) {
        // 0x11 has two bits set, so query i ends up 2 bits from train row 7i: query 3 from row 21.
        train.row(i * 7).copyTo(query.row(i));
        query.at<uchar>(i, i % 32) ^= 0x11;
    }
    std::vector<std::vector<cv::DMatch>> reference;
    cv::BFMatcher(cv::NORM_HAMMING).knnMatch(query, train, reference, 2);
    const auto nearest = MatchNearestTwo(query, train);
    ASSERT_EQ(nearest.size(), reference.size());
    for (std::size_t q = 0; q < nearest.size(); ++q) {
        EXPECT_EQ(nearest[q].bestDistance, int(reference[q][0].distance)) << q;
        EXPECT_EQ(nearest[q].secondDistance, int(reference[q][1].distance)) << q;
        // Tied rows may come in either order, so the indices are not compared with OpenCV's, only
        // required to differ.
        EXPECT_NE(nearest[q].best, nearest[q].second);
    }
    EXPECT_EQ(nearest[3].best, 21);
    EXPECT_EQ(nearest[3].bestDistance, 2);
}

TEST(HammingMatcher, OneOrNoTrainDescriptorsLeaveTheRestUnset)
{
    cv::Mat query(2, 32, CV_8U, cv::Scalar(0)), one(1, 32, CV_8U, cv::Scalar(255));
    const auto single = MatchNearestTwo(query, one);
    // Zeros against 255s differ in all 32 * 8 = 256 bits, and even this largest distance must
    // count as a match.
    EXPECT_EQ(single[0].best, 0);
    EXPECT_EQ(single[0].bestDistance, 256);
    EXPECT_EQ(single[0].second, -1);
    EXPECT_EQ(MatchNearestTwo(query, cv::Mat())[1].best, -1);
    EXPECT_TRUE(MatchNearestTwo(cv::Mat(), one).empty());
}

} // namespace
} // namespace pagelift::vision
