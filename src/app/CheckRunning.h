#pragma once
// The hand-over to a running copy: the first copy of a user listens for paths; a later
// copy started with a path sends it there and ends when it was taken.

#include <QString>

namespace tavrolin {

class TMainForm;

enum class THandOverResult { hoContinue, hoHandedOver };

// In the first copy, starts listening and routes received paths to Form. In a later
// copy with a path argument (not "*" or "**"), hands the absolute path over; a copy
// without one goes on as a second window. SocketPath empty: the user's default.
THandOverResult HandOverToRunningInstance(TMainForm& Form, const QString& ArgumentText,
                                          const QString& SocketPath = QString());

}  // namespace tavrolin
