#pragma once

namespace QV::QVL {

/// The run's consent controller: switches every tracking tool at once. It stores nothing; the
/// caller stores the answer.
class IPrivacyTrackingConsent {
public:
    virtual ~IPrivacyTrackingConsent() = default;
    virtual void OptIn() = 0;
    virtual void OptOut() = 0;
};

} // namespace QV::QVL
