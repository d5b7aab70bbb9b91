#include "fileio/vz_NodeMotion.h"

#include <algorithm>
#include <cmath>

namespace {

// assimp leaves the rate at 0 when a file does not give one; its own
// convention for that case is 25 ticks per second.
constexpr double kDefaultTicksPerSecond = 25.0;

// Index of the last key at or before t (0 before the first key).
template <typename Key>
std::size_t keyBefore(const std::vector<Key>& keys, double t) {
    const auto after = std::upper_bound(keys.begin(), keys.end(), t,
                                        [](double time, const Key& k) { return time < k.mTime; });
    return after == keys.begin() ? 0 : static_cast<std::size_t>(after - keys.begin()) - 1;
}

// The fraction of the way from key k to key k + 1 at time t (0 at the end).
template <typename Key>
float fraction(const std::vector<Key>& keys, std::size_t k, double t) {
    if (k + 1 >= keys.size()) return 0.0f;
    const double span = keys[k + 1].mTime - keys[k].mTime;
    if (!(span > 0.0)) return 0.0f;
    return static_cast<float>(std::clamp((t - keys[k].mTime) / span, 0.0, 1.0));
}

aiVector3D sampleVector(const std::vector<aiVectorKey>& keys, double t) {
    const std::size_t k = keyBefore(keys, t);
    const float f = fraction(keys, k, t);
    if (f == 0.0f) return keys[k].mValue;
    return keys[k].mValue + (keys[k + 1].mValue - keys[k].mValue) * f;
}

aiQuaternion sampleRotation(const std::vector<aiQuatKey>& keys, double t) {
    const std::size_t k = keyBefore(keys, t);
    const float f = fraction(keys, k, t);
    if (f == 0.0f) return keys[k].mValue;
    aiQuaternion out;
    aiQuaternion::Interpolate(out, keys[k].mValue, keys[k + 1].mValue, f);
    return out.Normalize();
}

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

vz_NodeMotion::vz_NodeMotion(const aiScene& scene) {
    if (scene.mRootNode) addNode(scene.mRootNode, -1);
    if (scene.mNumAnimations == 0 || !scene.mAnimations || !scene.mAnimations[0]) return;
    const aiAnimation& animation = *scene.mAnimations[0];
    ticksPerSecond = animation.mTicksPerSecond > 0.0 ? animation.mTicksPerSecond
                                                     : kDefaultTicksPerSecond;
    bool any = false;
    for (unsigned c = 0; c < animation.mNumChannels; ++c) {
        const aiNodeAnim* source = animation.mChannels[c];
        if (!source) continue;
        const std::string name(source->mNodeName.C_Str());
        auto node = std::find_if(nodes.begin(), nodes.end(),
                                 [&](const Node& n) { return n.name == name; });
        if (node == nodes.end() || node->channel >= 0) continue;
        Channel channel;
        channel.positions = sortedKeys(source->mPositionKeys, source->mNumPositionKeys);
        channel.rotations = sortedKeys(source->mRotationKeys, source->mNumRotationKeys);
        channel.scalings = sortedKeys(source->mScalingKeys, source->mNumScalingKeys);
        noteRange(channel.positions, startTicks, endTicks, any);
        noteRange(channel.rotations, startTicks, endTicks, any);
        noteRange(channel.scalings, startTicks, endTicks, any);
        node->channel = static_cast<int>(channels.size());
        channels.push_back(std::move(channel));
    }
    animated = any;
}

void vz_NodeMotion::addNode(const aiNode* node, int parent) {
    // An explicit stack: node trees from files can be deep.
    std::vector<std::pair<const aiNode*, int>> pending{{node, parent}};
    while (!pending.empty()) {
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
        // Reversed, so the children come out of the stack in file order.
        for (unsigned i = current->mNumChildren; i-- > 0;) {
            if (current->mChildren[i]) pending.emplace_back(current->mChildren[i], index);
        }
    }
}

int vz_NodeMotion::findNode(const aiNode* node) const {
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        if (nodes[i].source == node) return static_cast<int>(i);
    }
    return -1;
}

double vz_NodeMotion::getDuration() const {
    return animated ? (endTicks - startTicks) / ticksPerSecond : 0.0;
}

aiMatrix4x4 vz_NodeMotion::localAt(int node, double seconds) const {
    const Node& n = nodes[static_cast<std::size_t>(node)];
    if (!animated || n.channel < 0) return n.restLocal;
    const Channel& c = channels[static_cast<std::size_t>(n.channel)];
    const double t = startTicks + seconds * ticksPerSecond;
    aiVector3D scaling, position;
    aiQuaternion rotation;
    n.restLocal.Decompose(scaling, rotation, position);
    if (!c.positions.empty()) position = sampleVector(c.positions, t);
    if (!c.rotations.empty()) rotation = sampleRotation(c.rotations, t);
    if (!c.scalings.empty()) scaling = sampleVector(c.scalings, t);
    aiMatrix4x4 s, tr;
    aiMatrix4x4::Scaling(scaling, s);
    aiMatrix4x4::Translation(position, tr);
    return tr * aiMatrix4x4(rotation.GetMatrix()) * s;
}

void vz_NodeMotion::globalsAt(double seconds, std::vector<aiMatrix4x4>& out) const {
    out.resize(nodes.size());
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const aiMatrix4x4 local = localAt(static_cast<int>(i), seconds);
        out[i] = nodes[i].parent >= 0 ? out[static_cast<std::size_t>(nodes[i].parent)] * local : local;
    }
}
