#pragma once

#include <cstdio>
#include <string>

namespace quorvant::test {

// What a shell command prints on its standard output.
inline std::string CommandOutput(const std::string& command)
{
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return output;
    }
    char buffer[4096];
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
        output.append(buffer, n);
    }
    pclose(pipe);
    return output;
}

// The text of a PDF as a reader lays it out (poppler's pdftotext).
inline std::string PdfText(const std::string& path)
{
    return CommandOutput("pdftotext -layout '" + path + "' -");
}

}  // namespace quorvant::test
