// SPDX-License-Identifier: MIT
#include <vz/fileio/vz_NodeMotion.h>

#include <algorithm>
#include <cmath>

namespace {

// assimp leaves the rate at 0 when a file does not give one; its own
// convention for that case is 25 ticks per second.
constexpr double kDefaultTicksPerSecond = 25.0;

// Index of the last key at or before t (0 before the first key).
template <typename Key>
std::size_t keyBefore(const std::vector<Key>& keys, double t) {
    // The search finds the first key strictly later than t, so a key exactly at t counts as
    // reached, and of several keys at one time the last is taken. With times 0, 10, 10, 20 and t =
    // 10 the result is 2. An empty list also gives 0, so callers must rule that out before
    // indexing.
    const auto after = std::upper_bound(keys.begin(), keys.end(), t,
                                        [](double time, const Key& k) { return time < k.mTime; });
    return after == keys.begin() ? 0 : static_cast<std::size_t>(after - keys.begin()) - 1;
}

// The fraction of the way from key k to key k + 1 at time t (0 at the end).
template <typename Key>
float fraction(const std::vector<Key>& keys, std::size_t k, double t) {
    if (k + 1 >= keys.size()) return 0.0f;
    const double span = keys[k + 1].mTime - keys[k].mTime;
    // The first two keys may share a time while t lies before both. The first key is then held and
    // nothing is divided by zero.
    if (!(span > 0.0)) return 0.0f;
    // Before the first key the quotient is negative, and the clamp holds that key. With keys at 10
    // and 20, t = 15 gives 0.5, while t = 4 gives -0.6 and so 0.
    return static_cast<float>(std::clamp((t - keys[k].mTime) / span, 0.0, 1.0));
}

// Needs at least one key. The early return for f == 0 also protects the read of keys[k + 1], since
// fraction() gives 0 at the last key.
aiVector3D sampleVector(const std::vector<aiVectorKey>& keys, double t) {
    const std::size_t k = keyBefore(keys, t);
    const float f = fraction(keys, k, t);
    if (f == 0.0f) return keys[k].mValue;
    return keys[k].mValue + (keys[k + 1].mValue - keys[k].mValue) * f;
}

// Follows the same scheme as sampleVector(), but blends along the rotation arc. The result is
// normalized because turning a quaternion into a rotation matrix assumes unit length.
aiQuaternion sampleRotation(const std::vector<aiQuatKey>& keys, double t) {
    const std::size_t k = keyBefore(keys, t);
    const float f = fraction(keys, k, t);
    if (f == 0.0f) return keys[k].mValue;
    aiQuaternion out;
    aiQuaternion::Interpolate(out, keys[k].mValue, keys[k + 1].mValue, f);
    return out.Normalize();
}

// Widens the range by one key list, which must be sorted since only its two ends are read. Until
// any is set, start and end hold no real time and are overwritten, not compared. Lists spanning 10
// to 40 and 5 to 30 give 5 to 40.
template <typename Key>
void noteRange(const std::vector<Key>& keys, double& start, double& end, bool& any) {
    if (keys.empty()) return;
    start = any ? std::min(start, keys.front().mTime) : keys.front().mTime;
    end = any ? std::max(end, keys.back().mTime) : keys.back().mTime;
    any = true;
}

// Keys sorted by time: the sampler searches them, and files may list them
// in any order.
template <typename Key>
std::vector<Key> sortedKeys(const Key* keys, unsigned count) {
    if (!keys) return {};
    std::vector<Key> out(keys, keys + count);
    std::stable_sort(out.begin(), out.end(),
                     [](const Key& a, const Key& b) { return a.mTime < b.mTime; });
    // Times that are not numbers would break the search; drop such keys.
    out.erase(std::remove_if(out.begin(), out.end(),
                             [](const Key& k) { return !std::isfinite(k.mTime); }),
              out.end());
    return out;
}

}  // namespace

// The nodes must be complete before the first animation is added: addAnimation() finds its targets
// through firstNamed and sizes nodeChannel by the node count.
vz_NodeMotion::vz_NodeMotion(const aiScene& scene) {
    if (scene.mRootNode) addNode(scene.mRootNode, -1);
    // Walking backwards lets the lowest number be written last. If nodes 2 and 7 share a name, 7
    // is stored first and then replaced by 2.
    for (std::size_t n = nodes.size(); n-- > 0;) firstNamed[nodes[n].name] = static_cast<int>(n);
    if (!scene.mAnimations) return;
    animations.reserve(scene.mNumAnimations);
    for (unsigned a = 0; a < scene.mNumAnimations; ++a) {
        if (scene.mAnimations[a]) {
            addAnimation(*scene.mAnimations[a]);
        } else {
            // Kept as an empty entry, so the numbers stay the file's.
            animations.emplace_back();
            animations.back().nodeChannel.assign(nodes.size(), -1);
        }
    }
}

void vz_NodeMotion::addAnimation(const aiAnimation& source) {
    Animation animation;
    animation.name = source.mName.C_Str();
    // The rate must be positive and finite because getAnimationDuration() divides by it.
    animation.ticksPerSecond = source.mTicksPerSecond > 0.0 && std::isfinite(source.mTicksPerSecond)
                                   ? source.mTicksPerSecond
                                   : kDefaultTicksPerSecond;
    animation.nodeChannel.assign(nodes.size(), -1);
    bool any = false;
    for (unsigned c = 0; source.mChannels && c < source.mNumChannels; ++c) {
        const aiNodeAnim* from = source.mChannels[c];
        if (!from) continue;
        // The first node of the name takes the channel of that name.
        const auto node = firstNamed.find(from->mNodeName.C_Str());
        // A channel is dropped when no node has its name or when an earlier channel already took
        // that node. Its keys then do not count towards the animation's time range either.
        if (node == firstNamed.end() || animation.nodeChannel[static_cast<std::size_t>(node->second)] >= 0) {
            continue;
        }
        Channel channel;
        channel.positions = sortedKeys(from->mPositionKeys, from->mNumPositionKeys);
        channel.rotations = sortedKeys(from->mRotationKeys, from->mNumRotationKeys);
        channel.scalings = sortedKeys(from->mScalingKeys, from->mNumScalingKeys);
        // All three key lists widen one common range, so every channel of the animation is sampled
        // on the same clock.
        noteRange(channel.positions, animation.startTicks, animation.endTicks, any);
        noteRange(channel.rotations, animation.startTicks, animation.endTicks, any);
        noteRange(channel.scalings, animation.startTicks, animation.endTicks, any);
        // The size before push_back() is the index the new channel is about to get.
        animation.nodeChannel[static_cast<std::size_t>(node->second)] =
            static_cast<int>(animation.channels.size());
        animation.channels.push_back(std::move(channel));
    }
    animation.animated = any;
    animations.push_back(std::move(animation));
}

// parent is the number of a node already stored, or -1 for the root. Children are put on the stack
// only after their parent is in nodes, so the parent's restGlobal is ready when a child needs it.
void vz_NodeMotion::addNode(const aiNode* node, int parent) {
    // An explicit stack: node trees from files can be deep.
    std::vector<std::pair<const aiNode*, int>> pending{{node, parent}};
    while (!pending.empty()) {
        // The pair is copied, not referenced, because pop_back() destroys the element it came
        // from.
        const auto [current, up] = pending.back();
        pending.pop_back();
        Node entry;
        entry.name = current->mName.C_Str();
        entry.source = current;
        entry.parent = up;
        entry.restLocal = current->mTransformation;
        entry.restGlobal = up >= 0 ? nodes[static_cast<std::size_t>(up)].restGlobal * entry.restLocal
                                   : entry.restLocal;
        const int index = static_cast<int>(nodes.size());
        nodes.push_back(entry);
        nodeIndex.emplace(current, index);
        // Reversed, so the children come out of the stack in file order.
        for (unsigned i = current->mNumChildren; i-- > 0;) {
            if (current->mChildren[i]) pending.emplace_back(current->mChildren[i], index);
        }
    }
}

int vz_NodeMotion::findNode(const aiNode* node) const {
    const auto found = nodeIndex.find(node);
    return found == nodeIndex.end() ? -1 : found->second;
}

int vz_NodeMotion::findNodeNamed(const std::string& name) const {
    const auto found = firstNamed.find(name);
    return found == firstNamed.end() ? -1 : found->second;
}

std::string vz_NodeMotion::getAnimationName(int index) const {
    if (index < 0 || index >= getAnimationCount()) return std::string();
    return animations[static_cast<std::size_t>(index)].name;
}

double vz_NodeMotion::getAnimationDuration(int index) const {
    if (index < 0 || index >= getAnimationCount()) return 0.0;
    const Animation& a = animations[static_cast<std::size_t>(index)];
    // Keys from tick 5 to tick 40 at 25 ticks per second last 1.4 seconds.
    return a.animated ? (a.endTicks - a.startTicks) / a.ticksPerSecond : 0.0;
}

int vz_NodeMotion::findAnimation(const std::string& name) const {
    for (std::size_t i = 0; i < animations.size(); ++i) {
        if (animations[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

bool vz_NodeMotion::selectAnimation(int index) {
    if (index < 0 || index >= getAnimationCount()) return false;
    selected = index;
    return true;
}

bool vz_NodeMotion::hasAnimation() const {
    // selected starts at 0 even when there are no animations, so the bound has to be tested before
    // the index is used.
    return selected < getAnimationCount() && animations[static_cast<std::size_t>(selected)].animated;
}

// node must be a valid number, as it is not checked. The rest transform is returned untouched when
// the selected animation has no channel for the node.
aiMatrix4x4 vz_NodeMotion::localAt(int node, double seconds) const {
    const Node& n = nodes[static_cast<std::size_t>(node)];
    if (!hasAnimation()) return n.restLocal;
    const Animation& a = animations[static_cast<std::size_t>(selected)];
    const int channel = a.nodeChannel[static_cast<std::size_t>(node)];
    if (channel < 0) return n.restLocal;
    const Channel& c = a.channels[static_cast<std::size_t>(channel)];
    // Time 0 is the animation's first key, not tick 0. With startTicks 5 and 25 ticks per second,
    // 2 seconds become tick 55.
    const double t = a.startTicks + seconds * a.ticksPerSecond;
    aiVector3D scaling, position;
    aiQuaternion rotation;
    // The rest transform is split first, so a component without keys keeps its rest value while
    // the others are replaced.
    n.restLocal.Decompose(scaling, rotation, position);
    if (!c.positions.empty()) position = sampleVector(c.positions, t);
    if (!c.rotations.empty()) rotation = sampleRotation(c.rotations, t);
    if (!c.scalings.empty()) scaling = sampleVector(c.scalings, t);
    aiMatrix4x4 s, tr;
    aiMatrix4x4::Scaling(scaling, s);
    aiMatrix4x4::Translation(position, tr);
    // Applied to a point from right to left: scale, then rotate, then translate.
    return tr * aiMatrix4x4(rotation.GetMatrix()) * s;
}

void vz_NodeMotion::globalsAt(double seconds, std::vector<aiMatrix4x4>& out) const {
    out.resize(nodes.size());
    // One forward pass is enough because a parent has a lower number than its children, so its
    // entry in out is already final.
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const aiMatrix4x4 local = localAt(static_cast<int>(i), seconds);
        out[i] = nodes[i].parent >= 0 ? out[static_cast<std::size_t>(nodes[i].parent)] * local : local;
    }
}
