#include "src/plugin/XmlRecordDocument.h"

#include <pugixml.hpp>

namespace pagelift::plugin {

namespace {

// pugixml ends lines with "\n" whatever the flags; record files end them
// with "\r\n". pugixml never writes a CR of its own, so a CR here belongs to
// a text value: it goes out as a character reference, which a reader's
// line-end normalisation leaves alone, so "a\r\nb" reads back unchanged.
class CrLfWriter final : public pugi::xml_writer {
public:
    explicit CrLfWriter(std::string& out)
        : out_(out)
    {
    }
    void write(const void* data, size_t size) override
    {
        const auto* bytes = static_cast<const char*>(data);
        for (size_t i = 0; i < size; ++i) {
            if (bytes[i] == '\r') {
                out_ += "&#13;";
                continue;
            }
            if (bytes[i] == '\n')
                out_ += '\r';
            out_ += bytes[i];
        }
    }

private:
    std::string& out_;
};

void AddElement(pugi::xml_node parent, const RecordNode& node)
{
    if (node.kind == RecordNode::Kind::Null)
        return;
    pugi::xml_node element = parent.append_child(node.name.c_str());
    if (node.kind == RecordNode::Kind::Record || node.kind == RecordNode::Kind::List) {
        for (const RecordNode& child : node.children)
            AddElement(element, child);
    } else if (!node.text.empty()) {
        element.append_child(pugi::node_pcdata).set_value(node.text.c_str());
    }
}

// Records nest a few levels; a file nested deeper than this is damaged, and
// following it would only spend the stack.
constexpr int MaxDepth = 64;

// Walks no deeper than one level past the limit, whatever the document holds.
bool TooDeep(pugi::xml_node element, int level)
{
    if (level > MaxDepth)
        return true;
    for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_element && TooDeep(child, level + 1))
            return true;
    }
    return false;
}

RecordNode ToRecordNode(pugi::xml_node element)
{
    RecordNode node;
    node.name = element.name();
    for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_element)
            node.children.push_back(ToRecordNode(child));
    }
    if (node.children.empty()) {
        node.kind = RecordNode::Kind::Text;
        node.text = element.child_value();
    } else {
        node.kind = RecordNode::Kind::Record;
    }
    return node;
}

} // namespace

std::string XmlRecordDocument::Write(const RecordNode& root, const Form& form)
{
    pugi::xml_document document;
    if (form.declaration) {
        pugi::xml_node declaration = document.append_child(pugi::node_declaration);
        declaration.append_attribute("version") = "1.0";
        declaration.append_attribute("encoding") = "utf-8";
    }
    AddElement(document, root);
    pugi::xml_node element = document.document_element();
    if (form.schemaNamespaces && element) {
        element.prepend_attribute("xmlns:xsd") = "http://www.w3.org/2001/XMLSchema";
        element.prepend_attribute("xmlns:xsi") = "http://www.w3.org/2001/XMLSchema-instance";
    }

    unsigned flags = pugi::format_no_declaration | (form.indented ? pugi::format_indent : pugi::format_raw);
    if (form.byteOrderMark)
        flags |= pugi::format_write_bom;
    std::string out;
    CrLfWriter writer(out);
    document.save(writer, "  ", flags, pugi::encoding_utf8);
    // The document ends with the root's end tag, not with a line break.
    if (out.ends_with("\r\n"))
        out.resize(out.size() - 2);
    return out;
}

Expected<RecordNode> XmlRecordDocument::Read(std::string_view bytes, std::string_view rootName)
{
    // An enciphered file is padded with zero bytes after the root element.
    while (!bytes.empty() && bytes.back() == '\0')
        bytes.remove_suffix(1);

    pugi::xml_document document;
    const pugi::xml_parse_result result = document.load_buffer(bytes.data(), bytes.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!result) {
        return Expected<RecordNode>::Failure(
            "XML error at byte " + std::to_string(result.offset) + ": " + result.description());
    }
    const pugi::xml_node root = document.document_element();
    if (!root)
        return Expected<RecordNode>::Failure("the document has no root element");
    if (std::string_view(root.name()) != rootName) {
        return Expected<RecordNode>::Failure(
            "the root element is <" + std::string(root.name()) + ">, not <" + std::string(rootName) + ">");
    }
    if (TooDeep(root, 0))
        return Expected<RecordNode>::Failure("the document nests deeper than " + std::to_string(MaxDepth) + " levels");
    return ToRecordNode(root);
}

} // namespace pagelift::plugin
