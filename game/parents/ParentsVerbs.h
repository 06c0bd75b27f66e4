// Play-script verbs of the parents' corner.
#pragma once

namespace parents {

//   pass-gate: taps the digits the open gate asks for, as a parent would
//   expect-absent NAME: fails when an active object of that name is shown
void RegisterParentsVerbs();

}  // namespace parents
