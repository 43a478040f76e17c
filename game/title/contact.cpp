// The contact message of the common object: the frame step, the request, the text encoding.
#include "game/core/com_obj.hpp"

namespace game {
// Placeholder until the contact form is built: nothing is ever sent.
void ComObj::lo_contact_step() {}
engine::Routine ComObj::lo_urlreq13_post(std::string, std::string, std::string, std::string) { co_return; }
std::string ComObj::lo_encodingForCGI(const std::string& text) { return text; }
}  // namespace game
