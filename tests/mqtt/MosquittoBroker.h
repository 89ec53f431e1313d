#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>

namespace quorvant::test {

// A real Mosquitto broker for tests: /usr/sbin/mosquitto on a free loopback port with a config
// generated in its own temporary folder. It can demand TLS (a throwaway CA and server certificate
// made with openssl, valid for "localhost" and 127.0.0.1) and logins (a password file made with
// mosquitto_passwd), and it can be stopped and started again on the same port for outage tests.
class MosquittoBroker {
public:
    struct Options {
        bool tls = false;
        std::map<std::string, std::string> users;  // user -> password; empty: anonymous allowed
        bool persistence = false;                  // retained messages survive a restart when on
    };

    MosquittoBroker() : MosquittoBroker(Options{}) {}
    explicit MosquittoBroker(const Options& options) : m_options(options)
    {
        char pattern[] = "/tmp/quorvant-broker-XXXXXX";
        if (mkdtemp(pattern) == nullptr) {
            m_error = "cannot create a temporary folder";
            return;
        }
        m_folder = pattern;
        m_port = FreePort();
        if ((m_options.tls && !MakeCertificates()) ||
            (!m_options.users.empty() && !MakePasswords())) {
            return;
        }
        WriteConfig();
        Start();
    }
    ~MosquittoBroker()
    {
        Stop();
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
    MosquittoBroker(const MosquittoBroker&) = delete;
    MosquittoBroker& operator=(const MosquittoBroker&) = delete;

    // True once the broker accepts connections on its port (waits up to 10 s).
    bool Start()
    {
        if (m_pid > 0) {
            return true;
        }
        if (!m_error.empty() && m_folder.empty()) {
            return false;
        }
        m_pid = fork();
        if (m_pid == 0) {
            const int log =
                open((m_folder + "/broker.log").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
            if (log >= 0) {
                dup2(log, STDOUT_FILENO);
                dup2(log, STDERR_FILENO);
            }
            const std::string config = m_folder + "/mosquitto.conf";
            execl("/usr/sbin/mosquitto", "mosquitto", "-c", config.c_str(),
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < until) {
            if (Accepts()) {
                return true;
            }
            int status = 0;
            if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = -1;
                m_error = "the broker ended at start: " + Log();
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        m_error = "the broker does not accept connections: " + Log();
        return false;
    }
    void Stop()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
            m_pid = -1;
        }
    }
    bool Restart()
    {
        Stop();
        return Start();
    }

    bool Running() const { return m_pid > 0; }
    int Port() const { return m_port; }
    // The address a client uses: TLS brokers by name, so that the host name check applies.
    std::string Url() const
    {
        return m_options.tls ? "mqtts://localhost:" + std::to_string(m_port)
                             : "mqtt://127.0.0.1:" + std::to_string(m_port);
    }
    std::string CaFile() const { return m_folder + "/ca.crt"; }
    // A CA that signed nothing of this broker's: a client that trusts only it must refuse.
    std::string OtherCaFile() const { return m_folder + "/other-ca.crt"; }
    // A client certificate signed by the broker's CA, and its key.
    std::string ClientCertFile() const { return m_folder + "/client.crt"; }
    std::string ClientKeyFile() const { return m_folder + "/client.key"; }
    std::string Folder() const { return m_folder; }
    std::string Error() const { return m_error; }
    std::string Log() const
    {
        std::ifstream file(m_folder + "/broker.log");
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

private:
    static int FreePort()
    {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        int port = 0;
        if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
            port = ntohs(address.sin_port);
        }
        close(fd);
        return port;
    }

    bool Accepts() const
    {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(m_port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        close(fd);
        return ok;
    }

    bool Run(const std::string& command)
    {
        const std::string full = "cd '" + m_folder + "' && " + command + " >>tools.log 2>&1";
        if (std::system(full.c_str()) != 0) {
            m_error = "failed: " + command;
            return false;
        }
        return true;
    }

    bool MakeCertificates()
    {
        const std::string ec = "-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
        return Run("openssl req -x509 " + ec +
                   " -keyout ca.key -out ca.crt -days 2 -subj '/CN=Broker Test CA'") &&
               Run("openssl req -x509 " + ec +
                   " -keyout other-ca.key -out other-ca.crt -days 2 -subj '/CN=Unrelated CA'") &&
               Run("openssl req " + ec +
                   " -keyout server.key -out server.csr -subj '/CN=localhost'") &&
               Run("printf 'subjectAltName=DNS:localhost,IP:127.0.0.1\\n' > server.ext") &&
               Run("openssl x509 -req -in server.csr -CA ca.crt -CAkey ca.key -CAcreateserial"
                   " -out server.crt -days 2 -extfile server.ext") &&
               Run("openssl req " + ec +
                   " -keyout client.key -out client.csr -subj '/CN=station'") &&
               Run("openssl x509 -req -in client.csr -CA ca.crt -CAkey ca.key -CAcreateserial"
                   " -out client.crt -days 2");
    }

    bool MakePasswords()
    {
        bool first = true;
        for (const auto& [user, password] : m_options.users) {
            if (!Run(std::string("mosquitto_passwd -b ") + (first ? "-c " : "") + "passwords '" +
                     user + "' '" + password + "'")) {
                return false;
            }
            first = false;
        }
        return true;
    }

    void WriteConfig()
    {
        std::ofstream config(m_folder + "/mosquitto.conf");
        // Started as root the broker would switch to the "mosquitto" user and lose its files.
        const passwd* self = getpwuid(geteuid());
        if (self != nullptr) {
            config << "user " << self->pw_name << "\n";
        }
        config << "per_listener_settings false\n";
        config << "listener " << m_port << " 127.0.0.1\n";
        config << "allow_anonymous " << (m_options.users.empty() ? "true" : "false") << "\n";
        if (!m_options.users.empty()) {
            config << "password_file " << m_folder << "/passwords\n";
        }
        if (m_options.tls) {
            config << "cafile " << m_folder << "/ca.crt\n";
            config << "certfile " << m_folder << "/server.crt\n";
            config << "keyfile " << m_folder << "/server.key\n";
        }
        config << "persistence " << (m_options.persistence ? "true" : "false") << "\n";
        if (m_options.persistence) {
            config << "persistence_location " << m_folder << "/\n";
        }
        config << "max_queued_messages 100000\n";
        config << "log_dest stderr\n";
        config << "log_type error\nlog_type warning\nlog_type notice\n";
    }

    Options m_options;
    std::string m_folder;
    std::string m_error;
    int m_port = 0;
    pid_t m_pid = -1;
};

}  // namespace quorvant::test
