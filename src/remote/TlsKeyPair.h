#pragma once

#include <QByteArray>

namespace quorvant::remote {

// True when the private key in `keyPem` belongs to the first certificate in `certificatePem`
// (both PEM, the key not encrypted). A server started with a key of another certificate listens
// but fails every handshake; this is checked before it listens.
bool KeyFitsCertificate(const QByteArray& certificatePem, const QByteArray& keyPem);

}  // namespace quorvant::remote
