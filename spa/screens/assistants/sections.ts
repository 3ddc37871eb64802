/** How the assistants screen arranges the user's assistants: groups first, then the rest. */
import type { AssistantGroup } from '@/api/assistants';
import { idText, sameId, type AssistantRecord } from '@/api/chat-records';

export interface GroupSection {
  group: AssistantGroup;
  assistants: AssistantRecord[];
}

export interface AssistantSections {
  groups: GroupSection[];
  /** Assistants in no group, or in a group that no longer exists. */
  ungrouped: AssistantRecord[];
}

/** Whether the name contains the search text, ignoring case; a blank search matches everything. */
export function matchesSearch(assistant: AssistantRecord, search: string): boolean {
  const needle = search.trim().toLocaleLowerCase();
  return needle === '' || (assistant.name ?? '').toLocaleLowerCase().includes(needle);
}

/**
 * Groups in their order, each with its matching assistants; while searching, a group without a
 * match is left out. An assistant whose group is unknown counts as ungrouped, so a deleted group's
 * assistants show up there even before the announcements reach them.
 */
export function assistantSections(
  assistants: readonly AssistantRecord[],
  groups: readonly AssistantGroup[],
  search: string,
): AssistantSections {
  const shown = assistants.filter((a) => matchesSearch(a, search));
  const byGroup = new Map<string, AssistantRecord[]>();
  const ungrouped: AssistantRecord[] = [];
  for (const assistant of shown) {
    const group = groups.find((g) => sameId(g.id, assistant.folder_id));
    if (!group) ungrouped.push(assistant);
    else byGroup.set(idText(group.id)!, [...(byGroup.get(idText(group.id)!) ?? []), assistant]);
  }
  const searching = search.trim() !== '';
  const sections = groups
    .map((group) => ({ group, assistants: byGroup.get(idText(group.id) ?? '') ?? [] }))
    .filter((section) => !searching || section.assistants.length > 0);
  return { groups: sections, ungrouped };
}
