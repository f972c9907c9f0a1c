// Components as the bytes of their binary form: what undo keeps and gives back.
#pragma once

#include <memory>
#include <string>

namespace vcl {
class TComponent;
} // namespace vcl

namespace designer {

// Immutable once made, so one snapshot can stand for both sides of a change.
using snapshot = std::shared_ptr<const std::string>;

// The component and what it owns, in the binary form format.
snapshot take_snapshot(vcl::TComponent& component);
// A new component read from the snapshot, owned by owner at index in its list (the
// components after it move up). A value the component refuses (a sound that does not
// parse) stays as it was read, as when a form is opened.
vcl::TComponent& restore_snapshot(vcl::TComponent& owner, int index, const std::string& bytes);
// The form's own properties, none of the components it owns: what an edit of the form
// itself keeps, however large its sounds.
snapshot take_form_properties(vcl::TComponent& form);
// A form made anew from such a snapshot, the components of old_form moved over to it in
// their order (each stays the object it was); the caller owns it, and old_form, empty now.
std::unique_ptr<vcl::TComponent> restore_form_properties(vcl::TComponent& old_form, const std::string& bytes);

// The component's place in its owner's list.
int index_in_owner(const vcl::TComponent& component) noexcept;
// Moves an owned component to index in its owner's list.
void move_to_index(vcl::TComponent& component, int index);

} // namespace designer
