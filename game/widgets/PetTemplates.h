// The object templates of the ten pet kinds, "prefab/pet/{kind}", and their motions.
#pragma once

// Registers the ten pet templates with the resources. Each instance is:
//   root "{kind}"   FollowBody (targetObj = the root, followObj = the model)
//     0 "model"     Animator with the 24 motion states; the part that SetRotat turns
//       0 "shadow"  a soft shadow under the feet
//       1 "mesh"    the look: an Image whose shared material carries the level's texture
//       2 "touch"   a clear touch-catching image whose Button calls FollowBody::Click
//       3 "fx"      a small label some motions use ("Z z z" while sleeping)
void RegisterPetTemplates();
