import { forwardRef, useImperativeHandle, useMemo, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Virtuoso, type VirtuosoHandle } from 'react-virtuoso';
import type { Block } from '@/model/chat/chat-blocks';
import { Spinner } from '@/ui';
import { useFirstItemIndex } from './first-item-index';
import { AT_BOTTOM_PX, useFollowBottom } from './follow-bottom';
import { MessageBlock } from './MessageBlock';

export interface MessageListProps {
  blocks: Block[];
  ownNickname: string | null;
  flashId: string | null;
  hasOlder: boolean;
  loadingOlder: boolean;
  onReachTop: () => void;
}

export interface MessageListHandle {
  /** Brings the block into view, centred. */
  showBlock(hash: string): void;
}

interface ListContext {
  hasOlder: boolean;
  loadingOlder: boolean;
}

function ListTop({ context }: { context?: ListContext }) {
  const { t } = useTranslation();
  if (context?.loadingOlder) {
    return (
      <div className="message-list__top">
        <Spinner size="sm" label={t('chat_view.loading_older')} />
      </div>
    );
  }
  return <div className="message-list__top">{context?.hasOlder ? null : t('chat_view.start_of_chat')}</div>;
}

const COMPONENTS = { Header: ListTop };

/**
 * The open chat's blocks, virtualised: it opens at the newest block, keeps its place when older
 * pages are put before the shown ones, and follows new blocks while the reader is at the bottom.
 */
export const MessageList = forwardRef<MessageListHandle, MessageListProps>(function MessageList(
  { blocks, ownNickname, flashId, hasOlder, loadingOlder, onReachTop },
  ref,
) {
  const list = useRef<VirtuosoHandle>(null);
  const keys = useMemo(() => blocks.map((block) => block.message_hash), [blocks]);
  const firstItemIndex = useFirstItemIndex(keys);
  // The list opens at the newest block; later changes of the data do not move it there again.
  const [initialIndex] = useState(() => Math.max(0, blocks.length - 1));
  const context = useMemo(() => ({ hasOlder, loadingOlder }), [hasOlder, loadingOlder]);
  const follow = useFollowBottom();

  useImperativeHandle(
    ref,
    () => ({
      showBlock(hash: string) {
        const index = keys.indexOf(hash);
        if (index < 0) return;
        follow.stop();
        list.current?.scrollToIndex({ index, align: 'center' });
      },
    }),
    [keys, follow],
  );

  return (
    <Virtuoso
      ref={list}
      className="message-list"
      data-testid="message-list"
      data={blocks}
      context={context}
      components={COMPONENTS}
      firstItemIndex={firstItemIndex}
      initialTopMostItemIndex={initialIndex}
      alignToBottom
      atBottomThreshold={AT_BOTTOM_PX}
      followOutput={follow.followOutput}
      atBottomStateChange={follow.atBottomStateChange}
      scrollerRef={follow.scrollerRef}
      increaseViewportBy={{ top: 600, bottom: 300 }}
      startReached={() => {
        if (hasOlder && !loadingOlder) onReachTop();
      }}
      computeItemKey={(_, block) => block.message_hash}
      itemContent={(_, block) => <MessageBlock block={block} ownNickname={ownNickname} flashId={flashId} />}
    />
  );
});
