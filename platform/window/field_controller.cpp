// The one place where a field's kind chooses its controller.
#include "platform/window/field_controller.h"

namespace tk {

std::unique_ptr<FieldController> makeFieldController(const FieldDeclaration& declaration) {
  switch (declaration.kind) {
    case FieldDeclaration::Kind::Entry: return makeEntryField(declaration.entry);
    case FieldDeclaration::Kind::Button: return makeButtonField(declaration.button);
    case FieldDeclaration::Kind::RadioGroup: return makeRadioGroupField(declaration.radio);
    case FieldDeclaration::Kind::List: return makeListField(declaration.list);
  }
  return makeButtonField(declaration.button);
}

}  // namespace tk
