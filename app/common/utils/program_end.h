#pragma once
class QObject;

// Objects that own themselves (a transfer that deletes itself when it ends, a busy
// display's hold on itself) and may still be at work when the program ends: they are
// deleted as the application object ends, while its event loop's machinery still
// stands, instead of being left behind.
namespace ProgramEnd {
// Deletes `object` then, unless it was deleted before.
void deleteAtEnd(QObject* object);
}  // namespace ProgramEnd
