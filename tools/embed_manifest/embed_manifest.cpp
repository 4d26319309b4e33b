// Writes the operations manifest into a C++ source file, so that the program carries it without
// reading a file at run time: the file's bytes as they are, and its rows decoded (by the
// program's own decoder) and sorted by group and command, so that building the command tree
// needs no JSON decoding. Usage: embed_manifest operations.json output.cpp
#include <algorithm>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "core/error.hpp"
#include "manifest/manifest.hpp"

namespace {

using veltrane::manifest::operationDefinition;

// A C++ string literal of the bytes; octal escapes for everything but plain printable ASCII.
std::string literal(std::string_view bytes) {
    std::string out = "\"";
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7f && c != '"' && c != '\\' && c != '?') {
            out.push_back(c);
        } else {
            const char escaped[] = {'\\', static_cast<char>('0' + (byte >> 6)),
                                    static_cast<char>('0' + ((byte >> 3) & 7)), static_cast<char>('0' + (byte & 7)),
                                    '\0'};
            out += escaped;
        }
    }
    return out + "\"";
}

void appendLiteralLines(std::ostringstream& out, std::string_view bytes) {
    constexpr std::size_t kLine = 100;
    for (std::size_t i = 0; i < bytes.size(); i += kLine) out << "    " << literal(bytes.substr(i, kLine)) << "\n";
    if (bytes.empty()) out << "    \"\"\n";
}

std::string source(const std::string& file, std::vector<operationDefinition> rows) {
    std::stable_sort(rows.begin(), rows.end(), [](const operationDefinition& a, const operationDefinition& b) {
        return a.Group != b.Group ? a.Group < b.Group : a.Command < b.Command;
    });
    std::string texts;
    std::ostringstream spans;
    for (const operationDefinition& row : rows) {
        spans << "    {{";
        const std::string* fields[] = {&row.Group, &row.Command,     &row.Method,
                                       &row.Path,  &row.OperationID, &row.Summary};
        for (const std::string* field : fields) {
            spans << "{" << texts.size() << ", " << field->size() << "}" << (field == fields[5] ? "" : ", ");
            texts += *field;
        }
        spans << "}},\n";
    }
    std::ostringstream out;
    out << "// Generated from openapi/operations.json by tools/embed_manifest at build time.\n"
        << "#include \"manifest/embedded_data.hpp\"\n\n"
        << "namespace veltrane::manifest::embedded {\nnamespace {\n\n"
        << "constexpr char kFile[] =\n";
    appendLiteralLines(out, file);
    out << "    ;\n\n}  // namespace\n\n"
        << "extern const std::string_view operationsFile{kFile, sizeof kFile - 1};\n\n"
        << "extern const std::size_t rowCount = " << rows.size() << ";\n\n"
        << "extern const RowSpans rowSpans[] = {\n"
        << (rows.empty() ? "    {},\n" : spans.str()) << "};\n\n"
        << "extern const char rowTexts[] =\n";
    appendLiteralLines(out, texts);
    out << "    ;\n\n}  // namespace veltrane::manifest::embedded\n";
    return out.str();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: embed_manifest operations.json output.cpp\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::stringstream file;
    file << in.rdbuf();
    if (!in) {
        std::cerr << "embed_manifest: cannot read " << argv[1] << "\n";
        return 1;
    }
    std::string generated;
    try {
        generated = source(file.str(), veltrane::manifest::decodeOperationsManifest(file.str()).Operations);
    } catch (const veltrane::Error& e) {
        std::cerr << "embed_manifest: " << argv[1] << ": " << e.message() << "\n";
        return 1;
    }
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out << generated;
    if (!out.flush()) {
        std::cerr << "embed_manifest: cannot write " << argv[2] << "\n";
        return 1;
    }
    return 0;
}
