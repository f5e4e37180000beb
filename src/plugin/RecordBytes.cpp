/*
 * Writes a record tree as bytes and reads it back. The layout is the magic bytes, a version byte,
 * the type name and the root node; a node is its kind, name, text and child count, followed by its
 * children. The Put functions and the Reader methods mirror each other, so a change to one side
 * needs the same change on the other. Read reports a failure text unless the bytes hold exactly
 * one record.
 */
#include "src/plugin/RecordBytes.h"

#include <algorithm>

namespace pagelift::plugin {

namespace {

constexpr char Magic[] = { 'P', 'L', 'R', 'B' };
// Bounds the recursion while reading, so damaged input cannot exhaust the stack. The root is depth
// 0.
constexpr int MaxDepth = 64;

void PutNumber(std::vector<std::uint8_t>& out, std::uint64_t value)
{
    // Seven bits per byte, lowest first, with the top bit set while more follow: 300 becomes 0xAC
    // 0x02. The loop runs at least once, so zero still takes a byte.
    do {
        std::uint8_t byte = value & 0x7F;
        value >>= 7;
        out.push_back(value ? byte | 0x80 : byte);
    } while (value);
}

void PutText(std::vector<std::uint8_t>& out, const std::string& text)
{
    PutNumber(out, text.size());
    out.insert(out.end(), text.begin(), text.end());
}

void PutNode(std::vector<std::uint8_t>& out, const RecordNode& node)
{
    out.push_back(static_cast<std::uint8_t>(node.kind));
    PutText(out, node.name);
    PutText(out, node.text);
    PutNumber(out, node.children.size());
    for (const RecordNode& child : node.children)
        PutNode(out, child);
}

class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> bytes)
        : bytes_(bytes)
    {
    }

    bool Number(std::uint64_t& value)
    {
        value = 0;
        // Allows ten bytes, enough for 64 bits; a tenth byte that still announces another is a
        // failure.
        for (int shift = 0; shift < 64; shift += 7) {
            if (at_ >= bytes_.size())
                return false;
            const std::uint8_t byte = bytes_[at_++];
            value |= std::uint64_t(byte & 0x7F) << shift;
            if (!(byte & 0x80))
                return true;
        }
        return false;
    }

    bool Text(std::string& text)
    {
        std::uint64_t length = 0;
        // Checking the length against what is left comes before the copy, which keeps the read in
        // bounds and avoids a huge allocation.
        if (!Number(length) || length > Left())
            return false;
        text.assign(reinterpret_cast<const char*>(bytes_.data() + at_), static_cast<std::size_t>(length));
        at_ += static_cast<std::size_t>(length);
        return true;
    }

    bool Node(RecordNode& node, int depth)
    {
        // Kinds up to List are accepted, so one numbered above it would be refused.
        if (depth > MaxDepth || at_ >= bytes_.size() || bytes_[at_] > static_cast<std::uint8_t>(RecordNode::Kind::List))
            return false;
        node.kind = static_cast<RecordNode::Kind>(bytes_[at_++]);
        // The smallest node is a kind, two zero lengths and a zero count. With 10 bytes left, 10 /
        // 4 allows 2 children, and a count of 3 is refused before the resize.
        std::uint64_t count = 0;
        // Every child takes at least four bytes, which bounds a damaged count.
        if (!Text(node.name) || !Text(node.text) || !Number(count) || count > Left() / 4)
            return false;
        node.children.resize(static_cast<std::size_t>(count));
        for (RecordNode& child : node.children)
            if (!Node(child, depth + 1))
                return false;
        return true;
    }

    bool Byte(std::uint8_t& byte)
    {
        if (at_ >= bytes_.size())
            return false;
        byte = bytes_[at_++];
        return true;
    }

    std::size_t Left() const { return bytes_.size() - at_; }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t at_ = 0;
};

} // namespace

std::vector<std::uint8_t> RecordBytes::Write(const StoredRecord& record)
{
    std::vector<std::uint8_t> out(std::begin(Magic), std::end(Magic));
    out.push_back(Version);
    PutText(out, record.typeName);
    PutNode(out, record.root);
    return out;
}

Expected<StoredRecord> RecordBytes::Read(std::span<const std::uint8_t> bytes)
{
    // The size test must come first, because std::equal reads as many bytes as Magic has without
    // checking the end of the input.
    if (bytes.size() < sizeof Magic || !std::equal(std::begin(Magic), std::end(Magic), bytes.begin()))
        return Expected<StoredRecord>::Failure("not a stored record");
    Reader reader(bytes.subspan(sizeof Magic));
    std::uint8_t version = 0;
    // When the version byte is absent, the message names version 0.
    if (!reader.Byte(version) || version != Version)
        return Expected<StoredRecord>::Failure("unknown stored record version " + std::to_string(version));
    StoredRecord record;
    if (!reader.Text(record.typeName) || !reader.Node(record.root, 0))
        return Expected<StoredRecord>::Failure("damaged stored record");
    if (reader.Left() != 0)
        return Expected<StoredRecord>::Failure("bytes after the stored record");
    return record;
}

} // namespace pagelift::plugin
