// The export layer of this bridge is built here.
namespace qz::bridges {}
