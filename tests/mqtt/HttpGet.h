/*
 * Sends a single GET over a blocking loopback socket and splits the raw reply into status and
 * body. The end of the reply is the server closing the connection; no header is interpreted, so
 * Content-Length plays no part.
 */
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace quorvant::test {

struct HttpAnswer {
    int status = 0;  // 0: no connection
    std::string body;
};

// One GET to a server on loopback, the token as a Bearer header when given; the server closes
// the connection after its answer.
inline HttpAnswer HttpGet(int port, const std::string& target, const std::string& token)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    HttpAnswer answer;
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return answer;
    }
    const std::string request = "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" +
                                (token.empty() ? "" : "Authorization: Bearer " + token + "\r\n") +
                                "\r\n";
    send(fd, request.data(), request.size(), 0);
    std::string raw;
    char buffer[8192];
    // recv gives 0 once the server has closed and a negative value on an error; both end the loop.
    for (ssize_t got; (got = recv(fd, buffer, sizeof buffer, 0)) > 0;) {
        raw.append(buffer, static_cast<std::size_t>(got));
    }
    close(fd);
    // Without a matching status line the status keeps its 0.
    std::sscanf(raw.c_str(), "HTTP/1.1 %d", &answer.status);
    const std::size_t bodyStart = raw.find("\r\n\r\n");
    // The 4 skips the blank line itself, "\r\n\r\n".
    answer.body = bodyStart == std::string::npos ? "" : raw.substr(bodyStart + 4);
    return answer;
}

}  // namespace quorvant::test
